#pragma once
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Capture/Turbo/TurboRecorderReports.h"
#include "src/Classes/TurboPreview/TurboPreviewScreen.h"

#include <functional>
#include <memory>

class TurboHandOffHost;
class ZTCaptureManager;

namespace dispatch {
class Timer;
}

// The capture screen's side of Turbo: starting and stopping recordings inside shooting runs, the recorded
// frames in the screen's counts, the activity indicator while a sub-session ends, and opening the Turbo
// preview with the recording (after "Process Last Session ?" when the last join failed). Main thread; the
// recorder's messages come from its queues and are moved to main by its reports part.
class TurboHandOff : public TurboCapture,
                     public ZTTurboPreviewControllerDelegate,
                     public std::enable_shared_from_this<TurboHandOff> {
public:
    TurboHandOff(std::shared_ptr<ZTCaptureManager> recorder,
                 std::function<std::shared_ptr<TurboPreviewScreen>()> makeTurboPreview);

    // TurboCapture
    bool shouldStartBufferBasedCapture() const override;
    void setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> output) override;
    std::weak_ptr<av::VideoDataOutputDelegate> sampleBufferDelegate() override;
    void setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(std::shared_ptr<av::CaptureDevice> device) override;
    int64_t framesCount() const override;
    Image newestThumbnail() const override;
    void setHost(std::weak_ptr<TurboHandOffHost> host) override;
    void startRecording(std::shared_ptr<av::CaptureDevice> backCamera, TurboFramesAllowed allowed) override;
    void continueRecording(std::shared_ptr<av::CaptureDevice> backCamera) override;
    void stopRecording() override;
    // The movie, its join or its thumbnails are still being made.
    bool isFinishingRecording() const override;
    void loadPreviewForTurboMode() override;
    void checkForResumeAndLoadLastSession() override;
    void showTurboPreviewWindow() override;
    void retryLastSubSessionExport() override;

    // ZTTurboPreviewControllerDelegate
    void turboPreviewControllerDidFinishWithCurrentSession() override;
    void turboPreviewControllerDidPressBackButton() override;

    // The recorder's delegate, which moves its messages to the screen.
    TurboRecorderReports& recorderReports() { return *m_reports; }
    const std::shared_ptr<TurboPreviewScreen>& turboPreviewController() const { return m_turboPreviewController; }

private:
    void openWhenThumbnailsAreMade();

    std::shared_ptr<ZTCaptureManager> m_recorder;
    std::function<std::shared_ptr<TurboPreviewScreen>()> m_makeTurboPreview;
    std::weak_ptr<TurboHandOffHost> m_host;
    std::shared_ptr<TurboPreviewScreen> m_turboPreviewController;
    std::shared_ptr<dispatch::Timer> m_thumbnailWait;
    // The recorder's delegate.
    const std::shared_ptr<TurboRecorderReports> m_reports = std::make_shared<TurboRecorderReports>();
};
