#pragma once
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Export/VideoRecorder.h"

#include <cstdint>
#include <filesystem>
#include <memory>

// What an export as a movie tells the screen that started it; every call comes on the main queue.
class ExportDelegate {
public:
    virtual ~ExportDelegate() = default;
    virtual void addPopup() {}
    virtual void exportStarted() {}
    virtual void hidePopup() {}
    virtual void exportToOther(const std::filesystem::path& /*movie*/) {}
    virtual void playExportedVideo(const std::filesystem::path& /*movie*/) {}
    virtual void exportFinished() {}
    virtual void exportOptionsClickedButtonAtIndx(int64_t /*index*/) {}
};

// The options of one export of photos as a movie, and its driver: it makes the movie writer, starts it, and
// turns the writer's reports into the delegate's calls and the export's two closing alerts.
class ExportOptions : public RecorderDelegate,
                      public ui::AlertViewDelegate,
                      public std::enable_shared_from_this<ExportOptions> {
public:
    static constexpr int finishedAlertTag = 10;
    static constexpr int interruptedAlertTag = 11;

    // Sharing option 1: 480x360 at 20 fps; 2 and 3: 640x360 at 30 fps for Moviary and Clipora; any other
    // leaves the codes to setValues and saves the movie to the photo library.
    static std::shared_ptr<ExportOptions> initWithImages(VideoRecorder::Photos images, int sharingOption = 0);

    void setDelegate(std::weak_ptr<ExportDelegate> delegate) { m_delegate = std::move(delegate); }
    void setPresenter(std::weak_ptr<ui::ViewController> presenter) { m_presenter = std::move(presenter); }
    void setFrameFilter(VideoRecorder::FrameFilter filter) { m_frameFilter = std::move(filter); }
    void setToMoviary(bool on) { m_toMoviary = on; }
    void setToClipora(bool on) { m_toClipora = on; }
    // The movie goes to Instagram: the recorder offers it there itself, so it is not handed on again.
    void setToInstagram(bool on) { m_toInstagram = on; }
    void setForEmail(bool on) { m_forEmail = on; }

    int vidResolution() const { return m_vidResolution; }
    int frameRate() const { return m_frameRate; }
    int picSequence() const { return m_picSequence; }
    int videoZoom() const { return m_videoZoom; }
    bool sharing() const { return m_sharing; }
    const std::filesystem::path& movieURL() const { return m_movieURL; }
    const std::shared_ptr<VideoRecorder>& videoRecorder() const { return m_videoRecorder; }

    // Stores the resolution, frame-rate and order codes, then starts the export. One export runs at a time:
    // while it runs, a second start changes nothing.
    void setValues(int resolution, int frameRate, int order);
    // Starts the export with the codes already set, then tells the delegate (button index 1); nothing while an
    // export runs.
    void saveForSharing();
    // The popup's Cancel: the popup goes and the export stops at once, whatever its stage, reporting nothing.
    void cancelAndDismiss();
    // From the start until the movie is finished, the export fails or it is cancelled.
    bool isExporting() const { return m_exporting; }

    void didStartRecording() override;
    void didStopRecording(const std::filesystem::path& movie) override;
    void didFailRecordingWithError(const Error& why) override;
    // What "Export Interrupted" says for a failure: its cause (a full disk, the photo library refusing the
    // movie) and what to do.
    static std::string interruptedMessage(const Error& why);
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    ExportOptions() = default;
    bool refusesAnotherStart() const;
    void startExport();
    std::shared_ptr<ExportDelegate> delegate() const { return m_delegate.lock(); }

    int m_vidResolution = 0;
    int m_frameRate = 0;
    int m_picSequence = 0;
    int m_videoZoom = 0;
    bool m_sharing = false;
    bool m_toInstagram = false, m_toMoviary = false, m_toClipora = false, m_forEmail = false;
    bool m_exporting = false;   // main thread only
    VideoRecorder::Photos m_images;
    std::shared_ptr<VideoRecorder> m_videoRecorder;
    std::filesystem::path m_movieURL;
    std::weak_ptr<ExportDelegate> m_delegate;
    std::weak_ptr<ui::ViewController> m_presenter;
    VideoRecorder::FrameFilter m_frameFilter;
    std::shared_ptr<ui::AlertView> m_alert;
};
