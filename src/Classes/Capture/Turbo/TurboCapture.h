#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/TurboRecorder/TurboFramesAllowed.h"

#include <cstdint>
#include <memory>

class TurboHandOffHost;

namespace av {
class CaptureDevice;
class VideoDataOutput;
class VideoDataOutputDelegate;
}

// What the capture screen asks of the Turbo recorder (ZTCaptureManager) and of the Turbo hand-off: whether
// Turbo Mode is on, the video-data output whose frames it records, the back camera's format for recording,
// its frame count, starting and stopping a recording, and opening, resuming and retrying a recording. Main thread.
class TurboCapture {
public:
    virtual ~TurboCapture() = default;

    // The setting "Key_IsTurboModeOn".
    virtual bool shouldStartBufferBasedCapture() const = 0;
    virtual void setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> output) = 0;
    // The recorder as the output's sample-buffer delegate.
    virtual std::weak_ptr<av::VideoDataOutputDelegate> sampleBufferDelegate() = 0;
    virtual void
    setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(std::shared_ptr<av::CaptureDevice> device) = 0;
    virtual int64_t framesCount() const = 0;
    // In Turbo mode, the kept recording's last thumbnail (its newest frame); a null image otherwise.
    virtual Image newestThumbnail() const = 0;

    // The capture screen's side that the recording reports to (not retained).
    virtual void setHost(std::weak_ptr<TurboHandOffHost> host) = 0;
    // A Turbo run records from the back camera in use (whichever lens), set up for it first, until it stops or has
    // written the frames allowed.
    virtual void startRecording(std::shared_ptr<av::CaptureDevice> backCamera, TurboFramesAllowed allowed) = 0;
    // A back lens the person stepped to while a recording goes: set up for it, and the recording goes on with it.
    virtual void continueRecording(std::shared_ptr<av::CaptureDevice> backCamera) = 0;
    virtual void stopRecording() = 0;
    // From a stop until its movie, join and thumbnails are done (or the join has failed).
    virtual bool isFinishingRecording() const = 0;

    virtual void loadPreviewForTurboMode() = 0;
    virtual void checkForResumeAndLoadLastSession() = 0;
    virtual void showTurboPreviewWindow() = 0;
    virtual void retryLastSubSessionExport() = 0;
};
