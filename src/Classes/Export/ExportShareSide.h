#pragma once
#include "platform/services/Activity.h"
#include "src/Classes/CustomActivity/ReviewCustomActivity.h"
#include "src/Classes/Export/ExportMenu.h"
#include "src/Classes/Review/ReviewShareSide.h"
#include "src/Classes/Sharing/ShareFacebook.h"
#include "src/Classes/Sharing/ShareFlickr.h"
#include "src/Classes/Sharing/ShareHandOffs.h"
#include "src/Classes/Sharing/ShareMail.h"
#include "src/Classes/Sharing/ShareMovieExport.h"
#include "src/Classes/Sharing/ShareScreen.h"

#include <memory>

class ActivityViewController;
class FlickrSignIn;
class ReviewImages;

// The review screen's share side: its Share button opens the system's share sheet on the selected photos, with
// the application's own "Save to Camera Roll" and "Export as Video" beside the system's activities; the sharing
// services (Facebook and Flickr when the application has their sign-ins, Instagram and the video applications
// when installed) are listed as the installed applications' extensions are. The export menu (hidden, as the
// screen sets it up) has a button for each path; the export's options panel sits on the screen and answers the
// export. Each sharing path lives in a part of its own (movie export, hand-offs, mail, Facebook, Flickr) that sees
// the screen only through ShareScreen.
class ExportShareSide : public ReviewShareSide,
                        public ReviewActivityDelegate,
                        public std::enable_shared_from_this<ExportShareSide> {
public:
    // `popups`: the application's progress popup (not retained).
    explicit ExportShareSide(std::shared_ptr<SocialNetworkSignIn> social = nullptr,
                             std::shared_ptr<FlickrSignIn> flickr = nullptr, std::weak_ptr<ProgressPopups> popups = {});
    explicit ExportShareSide(std::shared_ptr<FlickrSignIn> flickr) : ExportShareSide(nullptr, std::move(flickr)) {}

    // The types of the system's activities the sheet never offers; its own "Save to Camera Roll" replaces the
    // system's save.
    static const std::vector<std::string>& excludedActivityTypes();

    void attach(ReviewImages& screen) override;
    void animateToShowExportView(ReviewImages& screen) override;
    // One share item per selected photo from `first` on, appended to activityItems(); then `completion`.
    void preparePhotosForSharePaneAndPopulateWithCount(size_t first, const std::function<void()>& completion);
    const std::vector<ActivityItem>& activityItems() const { return m_activityItems; }
    // The sheet last presented (kept by its presenter while it is up).
    std::shared_ptr<ActivityViewController> sheet() const { return m_sheet.lock(); }

    // The export menu: slid away (the toolbar and picker take touches again), laid out, cancelled.
    void dismissExportView() override;
    void backClicked() override;
    void adjustCoordinates() override;
    void rotateVideoPopup() override { m_movieExport->rotateVideoPopup(); }
    void saveEnded() override { m_screen->screenJobEnded(); }
    bool jobRunning() const override { return m_screen->shareJobRunning(); }
    void cancelMenu();
    ExportMenu* exportMenu() const { return m_menu.get(); }

    // The export as video, answered by its part.
    bool optionsPanelVisible() const override { return m_movieExport->optionsPanelVisible(); }
    void dismissExportPopup() override { m_movieExport->dismissExportPopup(); }
    void exportFinished() override { m_movieExport->exportFinished(); }
    void playExportedVideo() override { m_movieExport->playExportedVideo(); }
    void cancelExport() override { m_movieExport->cancelExport(); }
    bool playingExportedVideo() const override { return m_movieExport->playingExportedVideo(); }
    void exportMiddleForVideoSharingApp() override { m_movieExport->exportMiddleForVideoSharingApp(); }

    // ReviewActivityDelegate: the sheet's own activities.
    void performExportVideOperations() override;
    void saveImagesToCameraRoll() override;

    // The paths of the menu and of the sheet's entries.
    void exportImagesAsVideo();
    void emailImages();
    void shareOnFacebook();
    void exportWithInstagram();
    void exportVideoWithInstagram();
    void exportWithVideoSharingApp();
    void openWithMoviary();
    void openWithClipora();
    void exportToFlickr();

    ExportVideoPanel* panel() const { return m_movieExport->panel(); }
    const std::shared_ptr<FacebookUpload>& facebookUpload() const { return m_facebook->upload(); }
    AppHandOffs& handOffs() { return m_handOffs->handOffs(); }
    const std::shared_ptr<FlickrUpload>& flickrUpload() { return m_flickr->upload(); }

private:
    void presentSheet(ReviewImages& screen);
    // The sheet's entries act once the sheet has gone, as the system's own activities do: nothing they show
    // is left under a sheet still sliding away.
    void afterSheet(std::function<void()> work);
    void showExportOptions();
    // Brings the review screen to the top of its navigation; false without a screen.
    bool toReviewScreen();
    // Lists the sharing services among the installed applications' share extensions.
    void installServiceExtensions();
    ExportMenu::Layout menuLayout() const;
    void menuEntry(int tag);
    // A system activity of the sheet ended: when it left photos out ("Save to Files" that did not complete, photos
    // the sheet or the activity could not read), the person is told how many and why.
    void tellItemsLeftOut(const std::string& type, bool completed, const std::optional<Error>& error,
                          const std::optional<ActivityItemsDone>& itemsDone);

    const std::shared_ptr<ShareScreen> m_screen;
    std::vector<ActivityItem> m_activityItems;
    size_t m_unreadable = 0;   // photos of the sheet's selection that could not be read, so have no item
    std::weak_ptr<ActivityViewController> m_sheet;
    std::function<void()> m_afterSheet;
    std::shared_ptr<ui::AlertView> m_failureAlert;
    std::shared_ptr<ExportMenu> m_menu;
    std::shared_ptr<ShareMovieExport> m_movieExport;
    std::shared_ptr<ShareHandOffs> m_handOffs;
    std::shared_ptr<ShareMail> m_mail;
    std::shared_ptr<ShareFacebook> m_facebook;
    std::shared_ptr<ShareFlickr> m_flickr;
};
