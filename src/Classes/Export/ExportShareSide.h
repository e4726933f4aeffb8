#pragma once
#include "platform/services/Activity.h"
#include "src/Classes/Export/AppHandOffs.h"
#include "src/Classes/Export/ExportMenu.h"
#include "src/Classes/Export/ExportVideoPanel.h"
#include "src/Classes/Export/FacebookUpload.h"
#include "src/Classes/Export/FlickrUpload.h"
#include "src/Classes/Export/PhotoMail.h"
#include "src/Classes/Export/ReviewCustomActivity.h"
#include "src/Classes/Review/ReviewShareSide.h"

#include <memory>

class ActivityViewController;
class FlickrSignIn;
class ReviewImages;

// The review screen's share side: its Share button opens the system's share sheet on the selected photos, with
// the application's own "Save to Camera Roll" and "Export as Video" beside the system's activities; the sharing
// services (Facebook and Flickr when the application has their sign-ins, Instagram and the video applications
// when installed) are listed as the installed applications' extensions are. The export menu (hidden, as the
// screen sets it up) has a button for each path; the export's options panel sits on the screen and answers the
// export.
class ExportShareSide : public ReviewShareSide,
                        public ReviewActivityDelegate,
                        public ExportVideoHost,
                        public PhotoMailHost,
                        public FacebookUploadHost,
                        public FlickrUploadHost,
                        public AppHandOffsHost,
                        public std::enable_shared_from_this<ExportShareSide> {
public:
    ExportShareSide() = default;
    explicit ExportShareSide(std::shared_ptr<SocialNetworkSignIn> social,
                             std::shared_ptr<FlickrSignIn> flickr = nullptr)
        : m_social(std::move(social)), m_flickrSignIn(std::move(flickr))
    {
    }
    explicit ExportShareSide(std::shared_ptr<FlickrSignIn> flickr) : m_flickrSignIn(std::move(flickr)) {}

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
    void adjustCoordinates() override;
    void cancelMenu();
    ExportMenu* exportMenu() const { return m_menu.get(); }
    bool optionsPanelVisible() const override { return m_panel && !m_panel->isHidden(); }
    void dismissExportPopup() override;
    void exportFinished() override;
    void playExportedVideo() override;
    void cancelExport() override;
    bool playingExportedVideo() const override;
    void exportMiddleForVideoSharingApp() override;
    static constexpr size_t videoSharingMaximum = 50;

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

    ExportVideoPanel* panel() const { return m_panel.get(); }
    const std::shared_ptr<FacebookUpload>& facebookUpload() const { return m_facebook; }
    AppHandOffs& handOffs();

    void showExportPopup() override;
    void hideExportPopup() override;
    void setBarsHidden(bool hidden) override;
    void setBarsTouchable(bool touchable) override;
    void presentPlayer(std::shared_ptr<ui::ViewController> player) override;
    void openIn(const std::filesystem::path& movie) override;
    void restoreLayout() override;
    void setBusyOverlayShown(bool shown) override;

    void showPreparing() override;
    void removeShareIndicator() override;
    void presentComposer(std::shared_ptr<MailComposeViewController> composer) override;

    void showUploading() override;

    std::shared_ptr<ui::ViewController> handOffScreen() override;
    ExportVideoPanel& exportPanel() override;

    Batch flickrSelection() override;
    void showSelectionPrompt() override;
    void showFlickrUploading() override;
    void endFlickrUploading() override;
    // Made on the first upload, and kept: it observes the sign-in.
    const std::shared_ptr<FlickrUpload>& flickrUpload();

private:
    std::shared_ptr<ReviewImages> screen() const { return m_screen.lock(); }
    void presentSheet(ReviewImages& screen);
    // Lists the sharing services among the installed applications' share extensions.
    void installServiceExtensions();
    ExportMenu::Layout menuLayout() const;
    void menuEntry(int tag);
    // The selection rebuilt from the picker, and each photo's chosen filter drawn through the screen.
    struct Selection {
        VideoRecorder::Photos photos;
        PhotoFilter filter;
    };
    Selection selection() const;

    std::weak_ptr<ReviewImages> m_screen;
    std::vector<ActivityItem> m_activityItems;
    std::weak_ptr<ActivityViewController> m_sheet;
    std::shared_ptr<ExportMenu> m_menu;
    std::shared_ptr<ExportVideoPanel> m_panel;
    std::shared_ptr<PhotoMail> m_mail;
    std::shared_ptr<SocialNetworkSignIn> m_social;
    std::shared_ptr<FacebookUpload> m_facebook;
    std::shared_ptr<AppHandOffs> m_handOffs;
    const std::shared_ptr<FlickrSignIn> m_flickrSignIn;
    std::shared_ptr<FlickrUpload> m_flickrUpload;
};
