#pragma once
#include "src/Classes/Export/ExportVideoPanel.h"
#include "src/Classes/Export/FlickrUpload.h"
#include "src/Classes/Export/PhotoMail.h"
#include "src/Classes/Review/ReviewShareSide.h"

#include <memory>

class FlickrSignIn;
class ReviewImages;
namespace ui {
class AlertController;
}

// The review screen's share side: its Share button opens a sheet with the application's own "Save to Camera
// Roll" and "Export as Video", the mail of the selected photos and, given a Flickr sign-in, their upload to
// Flickr; the export's options panel sits on the screen and answers the export.
class ExportShareSide : public ReviewShareSide,
                        public ExportVideoHost,
                        public PhotoMailHost,
                        public FlickrUploadHost,
                        public std::enable_shared_from_this<ExportShareSide> {
public:
    explicit ExportShareSide(std::shared_ptr<FlickrSignIn> flickr = nullptr) : m_flickrSignIn(std::move(flickr)) {}

    void animateToShowExportView(ReviewImages& screen) override;
    void dismissExportView() override;
    bool optionsPanelVisible() const override { return m_panel && !m_panel->isHidden(); }
    void dismissExportPopup() override;

    // The sheet's entries.
    void performExportVideOperations();
    void emailImages();
    void exportToFlickr();

    ExportVideoPanel* panel() const { return m_panel.get(); }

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

    Batch flickrSelection() override;
    void showSelectionPrompt() override;
    void showUploading() override;
    void endUploading() override;
    // Made on the first upload, and kept: it observes the sign-in.
    const std::shared_ptr<FlickrUpload>& flickrUpload();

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
    const std::shared_ptr<FlickrSignIn> m_flickrSignIn;
    std::shared_ptr<FlickrUpload> m_flickrUpload;
};
