#pragma once
#include "src/Classes/Sharing/AppHandOffs.h"
#include "src/Classes/Sharing/ShareMovieExport.h"
#include "src/Classes/Sharing/ShareScreen.h"

#include <filesystem>
#include <memory>

// The share side's hand-offs of the selection to other applications (Instagram, the video-sharing application,
// Moviary, Clipora): it makes the hand-offs on first use and keeps them, and answers them with the screen and the
// movie export's options panel.
class ShareHandOffs : public AppHandOffsHost, public std::enable_shared_from_this<ShareHandOffs> {
public:
    ShareHandOffs(std::shared_ptr<ShareScreen> screen, std::shared_ptr<ShareMovieExport> movieExport)
        : m_screen(std::move(screen)), m_movieExport(std::move(movieExport))
    {
    }

    AppHandOffs& handOffs();

    void exportWithInstagram();
    void exportVideoWithInstagram();
    void exportWithVideoSharingApp();
    void openWithMoviary();
    void openWithClipora();
    // The open-in menu for a finished movie.
    void openMovie(const std::filesystem::path& movie) { handOffs().openMovie(movie); }

    std::shared_ptr<ui::ViewController> handOffScreen() override;
    ExportVideoPanel& exportPanel() override { return m_movieExport->exportPanel(); }

private:
    // Starts one of the hand-offs on the selection as it stands.
    template<class Path>
    void handOn(Path path);

    const std::shared_ptr<ShareScreen> m_screen;
    const std::shared_ptr<ShareMovieExport> m_movieExport;
    std::shared_ptr<AppHandOffs> m_handOffs;
};
