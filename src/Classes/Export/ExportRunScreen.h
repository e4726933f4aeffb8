#pragma once
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "src/Classes/Export/ExportVideoPanel.h"
#include "src/Classes/Export/PhotoMail.h"

#include <filesystem>
#include <memory>

// A screen that exports one shooting run: presented over the capture screen, it opens the export-as-video
// panel for the run's photos, or mails some of them, and goes away when the panel is closed. It is the export's
// entry while no review screen hosts the panel.
class ExportRunScreen : public ui::ViewController,
                        public ExportVideoHost,
                        public PhotoMailHost {
public:
    explicit ExportRunScreen(VideoRecorder::Photos photos);

    // The photos of the store's last run, oldest first; empty when the store has none.
    static VideoRecorder::Photos lastRun();

    void openExportPanel();
    void mailPhotos(size_t count);

    ExportVideoPanel* panel() const { return m_panel.get(); }
    // The last finished movie, and the mail sheet while it is up.
    std::filesystem::path lastMovie() const;
    const std::shared_ptr<MailComposeViewController>& mailSheet() const { return m_mailSheet; }

    void loadView() override;

    void showExportPopup() override;
    void hideExportPopup() override;
    void setBarsHidden(bool hidden) override;
    void setBarsTouchable(bool) override {}
    void presentPlayer(std::shared_ptr<ui::ViewController> player) override;
    void openIn(const std::filesystem::path& movie) override;

    void showPreparing() override;
    void removeShareIndicator() override;
    void presentComposer(std::shared_ptr<MailComposeViewController> composer) override;

private:
    std::shared_ptr<ExportRunScreen> self();

    VideoRecorder::Photos m_photos;
    std::shared_ptr<ExportVideoPanel> m_panel;
    std::shared_ptr<PhotoMail> m_mail;
    std::shared_ptr<MailComposeViewController> m_mailSheet;
};
