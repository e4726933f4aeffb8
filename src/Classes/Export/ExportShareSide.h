#pragma once
#include "src/Classes/Export/AppHandOffs.h"
#include "src/Classes/Export/ExportVideoPanel.h"
#include "src/Classes/Export/FacebookUpload.h"
#include "src/Classes/Export/PhotoMail.h"
#include "src/Classes/Review/ReviewShareSide.h"

#include <memory>

class ReviewImages;
namespace ui {
class AlertController;
}

// The review screen's share side: its Share button opens a sheet with the application's own "Save to Camera
// Roll" and "Export as Video", the mail of the selected photos, the upload to Facebook (when the application has
// the social network's sign-in) and the hand-offs to Instagram and the video applications; the export's options
// panel sits on the screen and answers the export.
class ExportShareSide : public ReviewShareSide,
                        public ExportVideoHost,
                        public PhotoMailHost,
                        public FacebookUploadHost,
                        public AppHandOffsHost,
                        public std::enable_shared_from_this<ExportShareSide> {
public:
    ExportShareSide() = default;
    explicit ExportShareSide(std::shared_ptr<SocialNetworkSignIn> social) : m_social(std::move(social)) {}

    void animateToShowExportView(ReviewImages& screen) override;
    void dismissExportView() override;
    bool optionsPanelVisible() const override { return m_panel && !m_panel->isHidden(); }
    void dismissExportPopup() override;

    // The sheet's entries.
    void performExportVideOperations();
    void emailImages();
    void shareOnFacebook();
    void exportWithInstagram();
    void exportVideoWithInstagram();
    void exportWithVideoSharingApp();
    void openWithMoviary();
    void openWithClipora();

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

    void showPreparing() override;
    void removeShareIndicator() override;
    void presentComposer(std::shared_ptr<MailComposeViewController> composer) override;

    void showUploading() override;

    std::shared_ptr<ui::ViewController> handOffScreen() override;
    ExportVideoPanel& exportPanel() override;

private:
    std::shared_ptr<ReviewImages> screen() const { return m_screen.lock(); }
    // The selection rebuilt from the picker, and each photo's chosen filter drawn through the screen.
    struct Selection {
        VideoRecorder::Photos photos;
        PhotoFilter filter;
    };
    Selection selection() const;

    std::weak_ptr<ReviewImages> m_screen;
    std::shared_ptr<ui::AlertController> m_sheet;
    std::shared_ptr<ExportVideoPanel> m_panel;
    std::shared_ptr<PhotoMail> m_mail;
    std::shared_ptr<SocialNetworkSignIn> m_social;
    std::shared_ptr<FacebookUpload> m_facebook;
    std::shared_ptr<AppHandOffs> m_handOffs;
};
