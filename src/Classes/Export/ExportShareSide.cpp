/*
 * Runs the share side of the review screen: the share sheet, the export menu, and the helpers that
 * carry out each entry. Every helper is built on one ShareScreen, which holds the review screen
 * and the sheet's batch. The sheet is presented after the items are prepared. Its completion
 * clears a cancelled batch, reports photos that were left out, and runs work deferred until the
 * sheet is gone. Entries chosen in the sheet wait in afterSheet and then return to the review
 * screen before acting. Menu entries are dispatched by tag.
 */
#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/ActivityViewController.h"
#include "platform/services/Analytics.h"
#include "platform/services/ShareExtensions.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "src/Classes/CustomActivity/ActivityViewCustomActivity.h"
#include "src/Classes/CustomActivity/SaveToRollCustomActivity.h"
#include "src/Classes/CustomActivity/ServiceActivity.h"
#include "src/Classes/Export/ExportAnalytics.h"
#include "src/Classes/Export/SaveToFilesAlert.h"
#include "src/Classes/Review/ReviewImages.h"
#include "src/Classes/Sharing/ShareItems.h"
#include "src/Classes/Sharing/UnreadablePhotos.h"
#include "src/Classes/SignIns/FlickrSignIn.h"

#include <utility>

// Each helper takes the m_screen made first. The Flickr callback turns the Flickr menu button on
// or off, and does nothing before the menu exists.
ExportShareSide::ExportShareSide(std::shared_ptr<SocialNetworkSignIn> social, std::shared_ptr<FlickrSignIn> flickr,
                                 std::weak_ptr<ProgressPopups> popups)
    : m_screen(std::make_shared<ShareScreen>(std::move(popups))),
      m_movieExport(std::make_shared<ShareMovieExport>(m_screen)),
      m_handOffs(std::make_shared<ShareHandOffs>(m_screen, m_movieExport)),
      m_mail(std::make_shared<ShareMail>(m_screen)),
      m_facebook(std::make_shared<ShareFacebook>(m_screen, std::move(social))),
      m_flickr(std::make_shared<ShareFlickr>(m_screen, std::move(flickr), [this](bool enabled) {
          if (m_menu)
              m_menu->button(ExportMenu::flickrTag)->setUserInteractionEnabled(enabled);
      }))
{
    // The callback holds the hand-offs weakly, so the movie export, which the hand-offs were
    // given, does not keep them alive. After they go, a movie is dropped.
    m_movieExport->setOpenIn([handOffs = std::weak_ptr<ShareHandOffs>(m_handOffs)](const std::filesystem::path& movie) {
        if (auto owner = handOffs.lock())
            owner->openMovie(movie);
    });
}

const std::vector<std::string>& ExportShareSide::excludedActivityTypes()
{
    // A function-local static, built on the first call and returned unchanged after that. The
    // system's Facebook and save-to-camera-roll entries are left out because the sheet adds its
    // own save activity and the Facebook extension installed by installServiceExtensions.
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
    m_screen->attach(std::static_pointer_cast<ReviewImages>(screen.shared_from_this()));
}

void ExportShareSide::animateToShowExportView(ReviewImages& screen)
{
    Analytics::shared().logEvent(kEventSharePhoto);
    attach(screen);
    // Every entry of the sheet acts on what the sheet names: the photo browser's one photo stays that photo, not
    // the grid's selection behind it.
    m_screen->setSheetBatch(ShareScreen::Batch(screen.operatingItems().begin(), screen.operatingItems().end()));
    // Both are reset so that the items and the unreadable count describe only this sheet.
    m_activityItems.clear();
    m_unreadable = 0;
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    // The completion locks a weak pointer, so no sheet appears once the share side or its review
    // screen is gone.
    preparePhotosForSharePaneAndPopulateWithCount(0, [weak] {
        auto side = weak.lock();
        auto review = side ? side->m_screen->review() : nullptr;
        if (review)
            side->presentSheet(*review);
    });
}

// Adds to the items and the unreadable count rather than replacing them, starting from index first
// of the selection. The completion runs even when there is no review screen.
void ExportShareSide::preparePhotosForSharePaneAndPopulateWithCount(size_t first,
                                                                    const std::function<void()>& completion)
{
    if (auto review = m_screen->review()) {
        const auto& selection = review->operatingItems();
        shareitems::Prepared prepared =
            shareitems::preparePhotosForSharePane({selection.begin(), selection.end()}, first);
        std::move(prepared.items.begin(), prepared.items.end(), std::back_inserter(m_activityItems));
        m_unreadable += prepared.unreadable;
    }
    if (completion)
        completion();
}

void ExportShareSide::presentSheet(ReviewImages& screen)
{
    // Installed again on each presentation, so the Facebook and Flickr entries follow whether they
    // are available at this moment.
    installServiceExtensions();
    auto save = std::make_shared<SaveToRollCustomActivity>();
    auto exportVideo = std::make_shared<ActivityViewCustomActivity>();
    save->setReviewImagesDelegate(weak_from_this());
    exportVideo->setReviewImagesDelegate(weak_from_this());
    auto sheet = std::make_shared<ActivityViewController>(m_activityItems,
                                                          std::vector<std::shared_ptr<Activity>>{save, exportVideo});
    sheet->setExcludedActivityTypes(excludedActivityTypes());
    // Only where the sheet has a popover: it is anchored to a zero-size rect at the screen's
    // centre with no arrow, so bounds of 768 by 1024 place it at (384, 512).
    if (PopoverPresentationController* popover = sheet->popoverPresentationController()) {
        const Rect bounds = screen.view().bounds();
        popover->sourceView = screen.viewPointer();
        popover->sourceRect = {bounds.width() / 2, bounds.height() / 2, 0, 0};
        popover->permittedArrowDirections = 0;
    }
    // Closing the sheet without a choice drops a request of the photo browser.
    std::weak_ptr<ReviewImages> weakScreen = m_screen->review();
    std::weak_ptr<ExportShareSide> weakSide = weak_from_this();
    std::weak_ptr<ActivityViewController> weakSheet = sheet;
    sheet->setCompletionWithItemsHandler(
        [weakScreen, weakSide, weakSheet](const std::optional<std::string>& type, bool completed) {
            // A missing activity type means the sheet was closed without a choice.
            if (auto review = weakScreen.lock(); review && !type)
                review->shareCancelled();
            if (auto side = weakSide.lock(); side && !type)
                side->m_screen->setSheetBatch(std::nullopt);
            if (auto shown = weakSheet.lock(); shown && type)
                if (auto side = weakSide.lock())
                    side->tellItemsLeftOut(*type, completed, shown->activityError(), shown->activityItemsDone());
            // std::exchange empties m_afterSheet before the work runs, so deferred work runs at
            // most once.
            if (auto side = weakSide.lock())
                if (auto work = std::exchange(side->m_afterSheet, {}))
                    work();
        });
    m_sheet = sheet;
    // Presents from the navigation stack's top screen, so the sheet appears over a screen pushed
    // onto the review screen.
    ui::ViewController* top = &screen;
    if (ui::NavigationController* navigation = screen.navigationController();
        navigation && navigation->topViewController())
        top = navigation->topViewController();
    top->presentViewController(std::move(sheet), true);
}

// Save to Files always asks endAlert for its closing alert. A mail that went reports only if
// photos were missing; other activity types report nothing.
void ExportShareSide::tellItemsLeftOut(const std::string& type, bool completed, const std::optional<Error>& error,
                                       const std::optional<ActivityItemsDone>& itemsDone)
{
    std::optional<savetofiles::Alert> alert;
    if (type == activitytype::saveToFiles) {
        alert = savetofiles::endAlert(completed, error, itemsDone, m_unreadable);
    } else if (type == activitytype::mail && completed) {
        // The mail went without the photos no attachment could be made of.
        const size_t unreadable = m_unreadable + (itemsDone ? itemsDone->unreadable : 0);
        if (unreadable > 0)
            alert = savetofiles::Alert{localized("Mail"),
                                       unreadablephotos::sentence(unreadable, m_activityItems.size() + m_unreadable)};
    }
    if (!alert)
        return;
    m_failureAlert = std::make_shared<ui::AlertView>(alert->title, alert->message,
                                                     std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
    m_failureAlert->show();
}

// Each entry registers a factory for a ServiceActivity. Its action waits until the sheet is gone,
// locks the share side again, returns to the review screen and only then calls the given member.
// Every capture is weak, so the registered extensions do not keep the share side alive.
void ExportShareSide::installServiceExtensions()
{
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    auto entry = [weak](const char* type, std::string title, const char* scheme, void (ExportShareSide::*start)()) {
        shareextensions::install({type, scheme, [weak, type, title, start] {
                                      return std::make_shared<ServiceActivity>(type, title, [weak, start] {
                                          if (auto side = weak.lock())
                                              side->afterSheet([weak, start] {
                                                  auto later = weak.lock();
                                                  if (later && later->toReviewScreen())
                                                      (later.get()->*start)();
                                              });
                                      });
                                  }});
    };
    // The services the application signs in to itself are there whenever it can sign in.
    if (m_facebook->available())
        entry("com.facebook.Facebook.ShareExtension", localized("Facebook"), "", &ExportShareSide::shareOnFacebook);
    else
        shareextensions::remove("com.facebook.Facebook.ShareExtension");
    if (m_flickr->available())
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
    // Both landscape sides count as landscape; any other orientation leaves the layout portrait.
    const ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    layout.landscape = orientation == ui::InterfaceOrientation::LandscapeLeft
        || orientation == ui::InterfaceOrientation::LandscapeRight;
    auto review = m_screen->review();
    // Without a picker or a navigation controller, the selected count or the toolbar height keeps
    // its layout default.
    if (review && review->picker())
        layout.selected = review->picker()->selectedIndexes().size();
    if (ui::NavigationController* navigation = review ? review->navigationController() : nullptr)
        layout.toolbarHeight = navigation->toolbar().frame().height();
    return layout;
}

void ExportShareSide::adjustCoordinates()
{
    auto review = m_screen->review();
    if (!review)
        return;
    // The menu is made once, on first use, and added to the review screen's view; later calls only
    // move it.
    if (!m_menu) {
        std::weak_ptr<ExportShareSide> weak = shared_from_this();
        m_menu = std::make_shared<ExportMenu>([weak](int tag) {
            if (auto side = weak.lock())
                side->menuEntry(tag);
        });
        review->view().addSubview(m_menu);
    }
    // The bars stop taking touches only when the menu's adjustCoordinates returns true.
    if (m_menu->adjustCoordinates(menuLayout()))
        m_screen->setBarsTouchable(false);
}

void ExportShareSide::menuEntry(int tag)
{
    // The menu shows over the grid: its entries act on the grid's selection as it stands.
    m_screen->setSheetBatch(std::nullopt);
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
    // Tags not listed here are ignored.
    default: return;
    }
}

void ExportShareSide::dismissExportView()
{
    if (!m_screen->review())
        return;
    // With no menu there is nothing to animate away, so the bars take touches again at once;
    // otherwise this waits for the menu's dismissal to finish.
    if (!m_menu) {
        m_screen->setBarsTouchable(true);
        return;
    }
    std::weak_ptr<ExportShareSide> weak = shared_from_this();
    m_menu->dismissExportView(menuLayout(), [weak] {
        if (auto side = weak.lock())
            side->m_screen->setBarsTouchable(true);
    });
}

void ExportShareSide::backClicked()
{
    if (m_menu)
        m_menu->button(ExportMenu::facebookTag)->setUserInteractionEnabled(true);
}

void ExportShareSide::cancelMenu()
{
    auto review = m_screen->review();
    if (review)
        review->shareCancelled();
    m_screen->setBarsTouchable(true);
    if (m_menu)
        m_menu->button(ExportMenu::facebookTag)->setUserInteractionEnabled(true);
    dismissExportView();
}

void ExportShareSide::afterSheet(std::function<void()> work)
{
    // While the sheet is still presented, the work is stored, replacing any stored earlier, and
    // the sheet's completion runs it; otherwise it runs now.
    if (auto sheet = m_sheet.lock(); sheet && sheet->presentingViewController()) {
        m_afterSheet = std::move(work);
        return;
    }
    work();
}

void ExportShareSide::saveImagesToCameraRoll()
{
    afterSheet([screen = m_screen] {
        if (auto review = screen->review())
            review->saveImagesToCameraRoll();
    });
}

void ExportShareSide::exportImagesAsVideo()
{
    Analytics::shared().logEvent(kEventExportAsVideo);
    // The menu goes away first; the export options then wait for the sheet, if one is up.
    dismissExportView();
    performExportVideOperations();
}

void ExportShareSide::performExportVideOperations()
{
    afterSheet([weak = weak_from_this()] {
        if (auto side = weak.lock())
            side->showExportOptions();
    });
}

bool ExportShareSide::toReviewScreen()
{
    // Returns false only when there is no review screen; popping can stop short if only one screen
    // is left on the stack.
    auto review = m_screen->review();
    if (!review)
        return false;
    // What an entry shows (the options panel and the bars it hides, a job's popup with its Cancel, the open-in
    // menu) lies on the review screen: a screen pushed over it (the photo browser, whose Save opened the sheet)
    // goes first, and the request it made with it, or the person would be left with a screen that takes no touch.
    ui::NavigationController* navigation = review->navigationController();
    if (navigation && navigation->topViewController() != review.get()) {
        review->shareCancelled();
        // Pops without animation, so the review screen is on top before the entry shows anything
        // on it.
        while (navigation->viewControllers().size() > 1 && navigation->topViewController() != review.get())
            navigation->popViewController(false);
    }
    return true;
}

void ExportShareSide::showExportOptions()
{
    if (!toReviewScreen())
        return;
    // The sheet's prepared items are dropped so they do not carry over into the movie export.
    m_activityItems.clear();
    m_movieExport->performExportVideOperations();
}

void ExportShareSide::emailImages()
{
    dismissExportView();
    m_mail->emailImages();
}

void ExportShareSide::shareOnFacebook() { m_facebook->shareOnFacebook(); }

void ExportShareSide::exportToFlickr() { m_flickr->exportToFlickr(); }

void ExportShareSide::exportWithInstagram()
{
    // Like the other hand-off entries, the menu is dismissed first and the hand-offs helper then
    // does the work.
    dismissExportView();
    m_handOffs->exportWithInstagram();
}

void ExportShareSide::exportVideoWithInstagram()
{
    dismissExportView();
    m_handOffs->exportVideoWithInstagram();
}

void ExportShareSide::exportWithVideoSharingApp()
{
    dismissExportView();
    m_handOffs->exportWithVideoSharingApp();
}

void ExportShareSide::openWithMoviary()
{
    dismissExportView();
    m_handOffs->openWithMoviary();
}

void ExportShareSide::openWithClipora()
{
    dismissExportView();
    m_handOffs->openWithClipora();
}
