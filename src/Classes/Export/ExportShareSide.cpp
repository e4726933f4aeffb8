#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/Export/ExportAnalytics.h"
#include "src/Classes/FlickrSignIn.h"
#include "src/Classes/Review/ReviewImages.h"
#include "src/Classes/ScreenPopup.h"
#include "src/Classes/ZentrixAppDelegate.h"

#include <algorithm>

void ExportShareSide::animateToShowExportView(ReviewImages& screen)
{
    Analytics::shared().logEvent(kEventSharePhoto);
    m_screen = std::static_pointer_cast<ReviewImages>(screen.shared_from_this());
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    auto run = [weak](void (ExportShareSide::*entry)()) {
        return [weak, entry] {
            if (auto side = weak.lock())
                (side.get()->*entry)();
        };
    };
    m_sheet = std::make_shared<ui::AlertController>("", "", ui::AlertControllerStyle::ActionSheet);
    m_sheet->addAction({localized("Save to Camera Roll"), ui::AlertActionStyle::Default, [weak] {
                            if (auto side = weak.lock())
                                if (auto review = side->screen())
                                    review->saveImagesToCameraRoll();
                        }});
    m_sheet->addAction({localized("Export as Video"), ui::AlertActionStyle::Default,
                        run(&ExportShareSide::performExportVideOperations)});
    m_sheet->addAction({localized("Mail"), ui::AlertActionStyle::Default, run(&ExportShareSide::emailImages)});
    if (m_social)
        m_sheet->addAction(
            {localized("Facebook"), ui::AlertActionStyle::Default, run(&ExportShareSide::shareOnFacebook)});
    m_sheet->addAction(
        {localized("Instagram"), ui::AlertActionStyle::Default, run(&ExportShareSide::exportWithInstagram)});
    m_sheet->addAction(
        {localized("Instagram Video"), ui::AlertActionStyle::Default, run(&ExportShareSide::exportVideoWithInstagram)});
    m_sheet->addAction({localized("Share on") + " " + AppHandOffs::videoSharingAppName, ui::AlertActionStyle::Default,
                        run(&ExportShareSide::exportWithVideoSharingApp)});
    m_sheet->addAction(
        {localized("Open in Moviary!"), ui::AlertActionStyle::Default, run(&ExportShareSide::openWithMoviary)});
    m_sheet->addAction(
        {localized("Open in Clipora"), ui::AlertActionStyle::Default, run(&ExportShareSide::openWithClipora)});
    if (m_flickrSignIn)
        m_sheet->addAction({localized("Flickr"), ui::AlertActionStyle::Default, run(&ExportShareSide::exportToFlickr)});
    m_sheet->addAction({localized("Cancel"), ui::AlertActionStyle::Cancel, [weak] {
                            if (auto side = weak.lock())
                                if (auto review = side->screen())
                                    review->shareCancelled();
                        }});
    ui::ViewController* top = &screen;
    if (ui::NavigationController* navigation = screen.navigationController(); navigation && navigation->topViewController())
        top = navigation->topViewController();
    top->presentViewController(m_sheet, true);
}

void ExportShareSide::dismissExportView()
{
    if (m_sheet && m_sheet->presentingViewController())
        m_sheet->dismissViewController(true);
    m_sheet.reset();
}

ExportShareSide::Selection ExportShareSide::selection() const
{
    Selection chosen;
    auto review = screen();
    if (!review) return chosen;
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
        review->applyFilter((*item)->filterItem(), std::move(picture), [done](Image image, bool) { done(std::move(image)); });
    };
    return chosen;
}

ExportVideoPanel& ExportShareSide::exportPanel()
{
    if (!m_panel) {
        auto review = screen();
        const Rect bounds = review ? review->view().bounds() : Rect{};
        m_panel = ExportVideoPanel::create({0, bounds.height() / 2 - 210, bounds.width(), 420}, shared_from_this(), review);
        if (review) review->view().addSubview(m_panel);
    }
    return *m_panel;
}

void ExportShareSide::performExportVideOperations()
{
    if (!screen())
        return;
    Selection chosen = selection();
    exportPanel().performExportVideOperations(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::shareOnFacebook()
{
    if (!m_social) return;
    if (!m_facebook) m_facebook = FacebookUpload::create(m_social, shared_from_this());
    Selection chosen = selection();
    m_facebook->shareOnFacebook(std::move(chosen.photos), std::move(chosen.filter));
}

AppHandOffs& ExportShareSide::handOffs()
{
    if (!m_handOffs) m_handOffs = std::make_shared<AppHandOffs>(shared_from_this(), paths::library());
    return *m_handOffs;
}

void ExportShareSide::exportWithInstagram()
{
    Selection chosen = selection();
    handOffs().exportWithInstagram(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::exportVideoWithInstagram()
{
    Selection chosen = selection();
    handOffs().exportVideoWithInstagram(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::exportWithVideoSharingApp()
{
    Selection chosen = selection();
    handOffs().exportWithVideoSharingApp(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::openWithMoviary()
{
    Selection chosen = selection();
    handOffs().openWithMoviary(std::move(chosen.photos), std::move(chosen.filter));
}

void ExportShareSide::openWithClipora()
{
    Selection chosen = selection();
    handOffs().openWithClipora(std::move(chosen.photos), std::move(chosen.filter));
}

std::shared_ptr<ui::ViewController> ExportShareSide::handOffScreen() { return screen(); }

void ExportShareSide::emailImages()
{
    Selection chosen = selection();
    m_mail = PhotoMail::create(shared_from_this(), std::move(chosen.filter));
    m_mail->performEmailOperations(std::move(chosen.photos));
}

const std::shared_ptr<FlickrUpload>& ExportShareSide::flickrUpload()
{
    if (!m_flickrUpload && m_flickrSignIn) m_flickrUpload = FlickrUpload::create(weak_from_this(), m_flickrSignIn);
    return m_flickrUpload;
}

void ExportShareSide::exportToFlickr()
{
    if (flickrUpload()) m_flickrUpload->exportToFlickr();
}

FlickrUploadHost::Batch ExportShareSide::flickrSelection()
{
    Selection chosen = selection();
    return {std::move(chosen.photos), std::move(chosen.filter)};
}

void ExportShareSide::showSelectionPrompt()
{
    if (auto review = screen()) review->showPrompt("Please Select Images\nto Save");
}

void ExportShareSide::showFlickrUploading()
{
    auto review = screen();
    if (!review) return;
    if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
        app->addPopup(true, "", localized("Uploading to Flickr..."), review->view());
    review->view().setUserInteractionEnabled(false);
    setBarsTouchable(false);
}

void ExportShareSide::endFlickrUploading()
{
    removeShareIndicator();
    if (auto review = screen()) review->view().setUserInteractionEnabled(true);
    setBarsTouchable(true);
}

void ExportShareSide::dismissExportPopup()
{
    if (m_panel) m_panel->dismissExportPopup();
}

void ExportShareSide::showExportPopup()
{
    auto review = screen();
    ZentrixAppDelegate* app = ZentrixAppDelegate::current();
    if (!review || !app) return;
    app->addPopup(true, localized("Export in Progress"), "", review->view());
    if (app->objScreenPopup()) app->objScreenPopup()->HideButton(false);
}

void ExportShareSide::hideExportPopup()
{
    ZentrixAppDelegate* app = ZentrixAppDelegate::current();
    if (!app) return;
    if (app->objScreenPopup()) app->objScreenPopup()->HideButton(true);
    app->removePopup();
}

void ExportShareSide::setBarsHidden(bool hidden)
{
    auto review = screen();
    ui::NavigationController* navigation = review ? review->navigationController() : nullptr;
    if (!navigation) return;
    navigation->setToolbarHidden(hidden);
    navigation->setNavigationBarHidden(hidden);
}

void ExportShareSide::setBarsTouchable(bool touchable)
{
    auto review = screen();
    if (!review) return;
    if (ui::NavigationController* navigation = review->navigationController()) {
        navigation->toolbar().setUserInteractionEnabled(touchable);
        navigation->navigationBar().setUserInteractionEnabled(touchable);
    }
    if (review->picker()) review->picker()->pickerView().setUserInteractionEnabled(touchable);
}

void ExportShareSide::presentPlayer(std::shared_ptr<ui::ViewController> player)
{
    auto review = screen();
    if (!review) return;
    ui::ViewController* presenter = review->navigationController() ? static_cast<ui::ViewController*>(review->navigationController()) : review.get();
    presenter->presentViewController(std::move(player), true);
}

void ExportShareSide::openIn(const std::filesystem::path& movie) { handOffs().openMovie(movie); }

void ExportShareSide::restoreLayout()
{
    if (auto review = screen()) review->adjustViewCoordinates();
}

void ExportShareSide::showPreparing()
{
    auto review = screen();
    ZentrixAppDelegate* app = ZentrixAppDelegate::current();
    if (review && app) app->addPopup(true, "", localized("Preparing...."), review->view());
}

void ExportShareSide::showUploading()
{
    auto review = screen();
    if (!review) return;
    review->view().setUserInteractionEnabled(false);
    if (ZentrixAppDelegate* app = ZentrixAppDelegate::current()) app->addPopup(true, "", localized("Uploading to Facebook...."), review->view());
}

void ExportShareSide::removeShareIndicator()
{
    if (ZentrixAppDelegate* app = ZentrixAppDelegate::current()) app->removePopup();
    if (auto review = screen()) review->view().setUserInteractionEnabled(true);
}

void ExportShareSide::presentComposer(std::shared_ptr<MailComposeViewController> composer)
{
    if (auto review = screen()) review->presentViewController(std::move(composer), true);
}
