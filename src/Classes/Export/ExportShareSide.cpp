#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/services/ActivityViewController.h"
#include "platform/services/Analytics.h"
#include "platform/services/ShareExtensions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/Export/ActivityViewCustomActivity.h"
#include "src/Classes/Export/ExportAnalytics.h"
#include "src/Classes/Export/ExportPlayerViewController.h"
#include "src/Classes/Export/SaveToRollCustomActivity.h"
#include "src/Classes/Export/ServiceActivity.h"
#include "src/Classes/Export/ShareItems.h"
#include "src/Classes/FlickrSignIn.h"
#include "src/Classes/Review/ReviewImages.h"
#include "src/Classes/ScreenPopup.h"
#include "src/Classes/ZentrixAppDelegate.h"

#include <algorithm>

const std::vector<std::string>& ExportShareSide::excludedActivityTypes()
{
    static const std::vector<std::string> types{activitytype::postToFacebook,
                                                "com.facebook.Messenger.ShareExtension",
                                                "com.apple.mobilenotes.SharingExtension",
                                                activitytype::print,
                                                activitytype::copyToPasteboard,
                                                activitytype::assignToContact,
                                                activitytype::saveToCameraRoll};
    return types;
}

void ExportShareSide::attach(ReviewImages& screen)
{
    m_screen = std::static_pointer_cast<ReviewImages>(screen.shared_from_this());
}

void ExportShareSide::animateToShowExportView(ReviewImages& screen)
{
    Analytics::shared().logEvent(kEventSharePhoto);
    attach(screen);
    m_activityItems.clear();
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    preparePhotosForSharePaneAndPopulateWithCount(0, [weak] {
        auto side = weak.lock();
        auto review = side ? side->screen() : nullptr;
        if (review)
            side->presentSheet(*review);
    });
}

void ExportShareSide::preparePhotosForSharePaneAndPopulateWithCount(size_t first,
                                                                    const std::function<void()>& completion)
{
    if (auto review = screen()) {
        const auto& selection = review->operatingItems();
        std::vector<shareitems::ShareItem> items =
            shareitems::preparePhotosForSharePane({selection.begin(), selection.end()}, first);
        std::move(items.begin(), items.end(), std::back_inserter(m_activityItems));
    }
    if (completion)
        completion();
}

void ExportShareSide::presentSheet(ReviewImages& screen)
{
    installServiceExtensions();
    auto save = std::make_shared<SaveToRollCustomActivity>();
    auto exportVideo = std::make_shared<ActivityViewCustomActivity>();
    save->setReviewImagesDelegate(weak_from_this());
    exportVideo->setReviewImagesDelegate(weak_from_this());
    auto sheet = std::make_shared<ActivityViewController>(m_activityItems,
                                                          std::vector<std::shared_ptr<Activity>>{save, exportVideo});
    sheet->setExcludedActivityTypes(excludedActivityTypes());
    if (PopoverPresentationController* popover = sheet->popoverPresentationController()) {
        const Rect bounds = screen.view().bounds();
        popover->sourceView = screen.viewPointer();
        popover->sourceRect = {bounds.width() / 2, bounds.height() / 2, 0, 0};
        popover->permittedArrowDirections = 0;
    }
    // Closing the sheet without a choice drops a request of the photo browser.
    std::weak_ptr<ReviewImages> weakScreen = m_screen;
    sheet->setCompletionWithItemsHandler([weakScreen](const std::optional<std::string>& type, bool) {
        if (auto review = weakScreen.lock(); review && !type)
            review->shareCancelled();
    });
    m_sheet = sheet;
    ui::ViewController* top = &screen;
    if (ui::NavigationController* navigation = screen.navigationController();
        navigation && navigation->topViewController())
        top = navigation->topViewController();
    top->presentViewController(std::move(sheet), true);
}

void ExportShareSide::installServiceExtensions()
{
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    auto entry = [weak](const char* type, std::string title, const char* scheme, void (ExportShareSide::*start)()) {
        shareextensions::install({type, scheme, [weak, type, title, start] {
                                      return std::make_shared<ServiceActivity>(type, title, [weak, start] {
                                          if (auto side = weak.lock())
                                              (side.get()->*start)();
                                      });
                                  }});
    };
    // The services the application signs in to itself are there whenever it can sign in.
    if (m_social)
        entry("com.facebook.Facebook.ShareExtension", localized("Facebook"), "", &ExportShareSide::shareOnFacebook);
    else
        shareextensions::remove("com.facebook.Facebook.ShareExtension");
    if (m_flickrSignIn)
        entry("com.flickr.Flickr.ShareExtension", localized("Flickr"), "", &ExportShareSide::exportToFlickr);
    else
        shareextensions::remove("com.flickr.Flickr.ShareExtension");
    entry("com.instagram.ShareExtension", localized("Instagram"), "instagram", &ExportShareSide::exportWithInstagram);
    entry("com.instagram.VideoShareExtension", localized("Instagram Video"), "instagram",
          &ExportShareSide::exportVideoWithInstagram);
    entry("com.moviary.ShareExtension", localized("Open in Moviary!"), "moviaryvimeo",
          &ExportShareSide::openWithMoviary);
    entry("com.clipora.ShareExtension", localized("Open in Clipora"), "clipora", &ExportShareSide::openWithClipora);
    entry("com.reelcast.ShareExtension", localized("Share on") + " " + AppHandOffs::videoSharingAppName, "reelcast",
          &ExportShareSide::exportWithVideoSharingApp);
}

ExportMenu::Layout ExportShareSide::menuLayout() const
{
    ExportMenu::Layout layout;
    layout.pad = ui::Device::current().isPad();
    const ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    layout.landscape = orientation == ui::InterfaceOrientation::LandscapeLeft
        || orientation == ui::InterfaceOrientation::LandscapeRight;
    auto review = screen();
    if (review && review->picker())
        layout.selected = review->picker()->selectedIndexes().size();
    if (ui::NavigationController* navigation = review ? review->navigationController() : nullptr)
        layout.toolbarHeight = navigation->toolbar().frame().height();
    return layout;
}

void ExportShareSide::adjustCoordinates()
{
    auto review = screen();
    if (!review)
        return;
    if (!m_menu) {
        std::weak_ptr<ExportShareSide> weak = shared_from_this();
        m_menu = std::make_shared<ExportMenu>([weak](int tag) {
            if (auto side = weak.lock())
                side->menuEntry(tag);
        });
        review->view().addSubview(m_menu);
    }
    if (m_menu->adjustCoordinates(menuLayout()))
        setBarsTouchable(false);
}

void ExportShareSide::menuEntry(int tag)
{
    switch (tag) {
    case ExportMenu::saveTag: return saveImagesToCameraRoll();
    case ExportMenu::mailTag: return emailImages();
    case ExportMenu::exportVideoTag: return exportImagesAsVideo();
    case ExportMenu::facebookTag: return shareOnFacebook();
    case ExportMenu::cliporaTag: return openWithClipora();
    case ExportMenu::instagramTag: return exportWithInstagram();
    case ExportMenu::moviaryTag: return openWithMoviary();
    case ExportMenu::flickrTag: return exportToFlickr();
    case ExportMenu::videoSharingAppTag: return exportWithVideoSharingApp();
    case ExportMenu::cancelTag: return cancelMenu();
    default: return;
    }
}

void ExportShareSide::dismissExportView()
{
    if (!screen())
        return;
    if (!m_menu) {
        setBarsTouchable(true);
        return;
    }
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    m_menu->dismissExportView(menuLayout(), [weak] {
        if (auto side = weak.lock())
            side->setBarsTouchable(true);
    });
}

void ExportShareSide::cancelMenu()
{
    auto review = screen();
    if (review)
        review->shareCancelled();
    setBarsTouchable(true);
    if (m_menu)
        m_menu->button(ExportMenu::facebookTag)->setUserInteractionEnabled(true);
    dismissExportView();
}

void ExportShareSide::saveImagesToCameraRoll()
{
    if (auto review = screen())
        review->saveImagesToCameraRoll();
}

void ExportShareSide::exportImagesAsVideo()
{
    Analytics::shared().logEvent(kEventExportAsVideo);
    dismissExportView();
    performExportVideOperations();
}

ExportShareSide::Selection ExportShareSide::selection() const
{
    Selection chosen;
    auto review = screen();
    if (!review)
        return chosen;
    const std::vector<std::shared_ptr<FilterPhotoItem>> items = review->populateSelection(nullptr);
    chosen.photos.assign(items.begin(), items.end());
    // Each record of the batch is found again by its address, whatever order the export puts the photos in.
    chosen.filter = [weak = m_screen, items](const PhotoItem& photo, Image picture, std::function<void(Image)> done) {
        auto review = weak.lock();
        auto item = std::find_if(items.begin(), items.end(), [&](const auto& each) { return each.get() == &photo; });
        if (!review || item == items.end()) {
            done(std::move(picture));
            return;
        }
        review->applyFilter((*item)->filterItem(), std::move(picture),
                            [done](Image image, bool) { done(std::move(image)); });
    };
    return chosen;
}

ExportVideoPanel& ExportShareSide::exportPanel()
{
    if (!m_panel) {
        auto review = screen();
        const Rect bounds = review ? review->view().bounds() : Rect{};
        m_panel =
            ExportVideoPanel::create({0, bounds.height() / 2 - 210, bounds.width(), 420}, shared_from_this(), review);
        if (review)
            review->view().addSubview(m_panel);
    }
    return *m_panel;
}

void ExportShareSide::performExportVideOperations()
{
    if (!screen())
        return;
    m_activityItems.clear();
    Selection chosen = selection();
    exportPanel().performExportVideOperations(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::shareOnFacebook()
{
    if (!m_social)
        return;
    if (!m_facebook)
        m_facebook = FacebookUpload::create(m_social, shared_from_this());
    Selection chosen = selection();
    m_facebook->shareOnFacebook(std::move(chosen.photos), std::move(chosen.filter));
}

AppHandOffs& ExportShareSide::handOffs()
{
    if (!m_handOffs)
        m_handOffs = std::make_shared<AppHandOffs>(shared_from_this(), paths::library());
    return *m_handOffs;
}

void ExportShareSide::exportWithInstagram()
{
    dismissExportView();
    Selection chosen = selection();
    handOffs().exportWithInstagram(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::exportVideoWithInstagram()
{
    dismissExportView();
    Selection chosen = selection();
    handOffs().exportVideoWithInstagram(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::exportWithVideoSharingApp()
{
    dismissExportView();
    Selection chosen = selection();
    handOffs().exportWithVideoSharingApp(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::openWithMoviary()
{
    dismissExportView();
    Selection chosen = selection();
    handOffs().openWithMoviary(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::openWithClipora()
{
    dismissExportView();
    Selection chosen = selection();
    handOffs().openWithClipora(std::move(chosen.photos), std::move(chosen.filter));
}

std::shared_ptr<ui::ViewController> ExportShareSide::handOffScreen() { return screen(); }

void ExportShareSide::emailImages()
{
    dismissExportView();
    Selection chosen = selection();
    m_mail = PhotoMail::create(shared_from_this(), std::move(chosen.filter));
    m_mail->performEmailOperations(std::move(chosen.photos));
}

const std::shared_ptr<FlickrUpload>& ExportShareSide::flickrUpload()
{
    if (!m_flickrUpload && m_flickrSignIn)
        m_flickrUpload = FlickrUpload::create(weak_from_this(), m_flickrSignIn);
    return m_flickrUpload;
}

void ExportShareSide::exportToFlickr()
{
    if (flickrUpload())
        m_flickrUpload->exportToFlickr();
}

FlickrUploadHost::Batch ExportShareSide::flickrSelection()
{
    Selection chosen = selection();
    return {std::move(chosen.photos), std::move(chosen.filter)};
}

void ExportShareSide::showSelectionPrompt()
{
    if (auto review = screen())
        review->showPrompt("Please Select Images\nto Save");
}

void ExportShareSide::showFlickrUploading()
{
    auto review = screen();
    if (!review)
        return;
    if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
        app->addPopup(true, "", localized("Uploading to Flickr..."), review->view());
    review->view().setUserInteractionEnabled(false);
    setBarsTouchable(false);
    if (m_menu)
        m_menu->button(ExportMenu::flickrTag)->setUserInteractionEnabled(false);
}

void ExportShareSide::endFlickrUploading()
{
    removeShareIndicator();
    if (auto review = screen())
        review->view().setUserInteractionEnabled(true);
    setBarsTouchable(true);
    if (m_menu)
        m_menu->button(ExportMenu::flickrTag)->setUserInteractionEnabled(true);
}

void ExportShareSide::dismissExportPopup()
{
    if (m_panel)
        m_panel->dismissExportPopup();
}

void ExportShareSide::exportFinished()
{
    if (m_panel)
        m_panel->exportFinished();
}

void ExportShareSide::playExportedVideo()
{
    if (m_panel && m_panel->expOptions())
        m_panel->playExportedVideo(m_panel->expOptions()->movieURL());
}

void ExportShareSide::cancelExport()
{
    if (m_panel && m_panel->expOptions())
        m_panel->expOptions()->cancelAndDismiss();
}

bool ExportShareSide::playingExportedVideo() const
{
    auto review = screen();
    ui::ViewController* presenter = review
        ? (review->navigationController() ? static_cast<ui::ViewController*>(review->navigationController())
                                          : review.get())
        : nullptr;
    return presenter && dynamic_cast<ExportPlayerViewController*>(presenter->presentedViewController()) != nullptr;
}

void ExportShareSide::exportMiddleForVideoSharingApp()
{
    Selection chosen = selection();
    if (chosen.photos.size() > videoSharingMaximum) {
        const size_t start = (chosen.photos.size() - videoSharingMaximum) / 2;
        chosen.photos = VideoRecorder::Photos(chosen.photos.begin() + long(start),
                                              chosen.photos.begin() + long(start + videoSharingMaximum));
    }
    exportPanel().exportForSharing(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::showExportPopup()
{
    auto review = screen();
    ZentrixAppDelegate* app = ZentrixAppDelegate::current();
    if (!review || !app)
        return;
    app->addPopup(true, localized("Export in Progress"), "", review->view());
    if (app->objScreenPopup())
        app->objScreenPopup()->HideButton(false);
}

void ExportShareSide::hideExportPopup()
{
    ZentrixAppDelegate* app = ZentrixAppDelegate::current();
    if (!app)
        return;
    if (app->objScreenPopup())
        app->objScreenPopup()->HideButton(true);
    app->removePopup();
}

void ExportShareSide::setBarsHidden(bool hidden)
{
    auto review = screen();
    ui::NavigationController* navigation = review ? review->navigationController() : nullptr;
    if (!navigation)
        return;
    navigation->setToolbarHidden(hidden);
    navigation->setNavigationBarHidden(hidden);
}

void ExportShareSide::setBarsTouchable(bool touchable)
{
    auto review = screen();
    if (!review)
        return;
    if (ui::NavigationController* navigation = review->navigationController()) {
        navigation->toolbar().setUserInteractionEnabled(touchable);
        navigation->navigationBar().setUserInteractionEnabled(touchable);
    }
    if (review->picker())
        review->picker()->pickerView().setUserInteractionEnabled(touchable);
}

void ExportShareSide::presentPlayer(std::shared_ptr<ui::ViewController> player)
{
    auto review = screen();
    if (!review)
        return;
    ui::ViewController* presenter = review->navigationController()
        ? static_cast<ui::ViewController*>(review->navigationController())
        : review.get();
    presenter->presentViewController(std::move(player), true);
}

void ExportShareSide::openIn(const std::filesystem::path& movie) { handOffs().openMovie(movie); }

void ExportShareSide::restoreLayout()
{
    if (auto review = screen())
        review->adjustViewCoordinates();
}

void ExportShareSide::setBusyOverlayShown(bool shown)
{
    if (auto review = screen())
        review->animatorView().setHidden(!shown);
}

void ExportShareSide::showPreparing()
{
    auto review = screen();
    ZentrixAppDelegate* app = ZentrixAppDelegate::current();
    if (review && app)
        app->addPopup(true, "", localized("Preparing...."), review->view());
}

void ExportShareSide::showUploading()
{
    auto review = screen();
    if (!review)
        return;
    review->view().setUserInteractionEnabled(false);
    if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
        app->addPopup(true, "", localized("Uploading to Facebook...."), review->view());
}

void ExportShareSide::removeShareIndicator()
{
    if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
        app->removePopup();
    if (auto review = screen())
        review->view().setUserInteractionEnabled(true);
}

void ExportShareSide::presentComposer(std::shared_ptr<MailComposeViewController> composer)
{
    if (auto review = screen())
        review->presentViewController(std::move(composer), true);
}
