#pragma once
#include "src/Classes/Export/ExportVideoPanel.h"
#include "src/Classes/Sharing/ShareScreen.h"

#include <filesystem>
#include <functional>
#include <memory>

// The share side's export of the selection as a movie: it owns the options panel (made on first use and kept on
// the screen) and answers the panel with the screen's popup, bars and presenter.
class ShareMovieExport : public ExportVideoHost, public std::enable_shared_from_this<ShareMovieExport> {
public:
    static constexpr size_t videoSharingMaximum = 50;

    explicit ShareMovieExport(std::shared_ptr<ShareScreen> screen) : m_screen(std::move(screen)) {}
    // What hands a finished movie to another application.
    void setOpenIn(std::function<void(const std::filesystem::path&)> openIn) { m_openIn = std::move(openIn); }

    // The panel's frame on a screen of `bounds`: across it, in its middle, as high as the screen allows.
    static Rect panelFrame(const Rect& bounds);

    ExportVideoPanel& exportPanel();
    ExportVideoPanel* panel() const { return m_panel.get(); }
    bool optionsPanelVisible() const { return m_panel && !m_panel->isHidden(); }

    // Opens the options panel on the selection.
    void performExportVideOperations();
    // Fits the panel to the screen as it now stands: when it is shown and whenever the screen lays itself out.
    void rotateVideoPopup();
    // A movie of the middle fifty photos of the selection (all of them when fewer), made at once.
    void exportMiddleForVideoSharingApp();
    // The popup's Cancel, the export's end, its movie played, the export stopped with its popup.
    void dismissExportPopup();
    void exportFinished();
    void playExportedVideo();
    void cancelExport();
    bool playingExportedVideo() const;

    bool beginExport() override;
    void showExportPopup() override;
    void hideExportPopup() override;
    void setBarsHidden(bool hidden) override { m_screen->setBarsHidden(hidden); }
    void setBarsTouchable(bool touchable) override { m_screen->setBarsTouchable(touchable); }
    void presentPlayer(std::shared_ptr<ui::ViewController> player) override;
    void dismissPresented() override;
    void openIn(const std::filesystem::path& movie) override
    {
        if (m_openIn)
            m_openIn(movie);
    }
    void restoreLayout() override;
    void setBusyOverlayShown(bool shown) override;
    void exportOptionsClickedButtonAtIndx(int64_t index) override;

private:
    const std::shared_ptr<ShareScreen> m_screen;
    std::function<void(const std::filesystem::path&)> m_openIn;
    std::shared_ptr<ExportVideoPanel> m_panel;
};
