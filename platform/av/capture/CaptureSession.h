#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/capture/CaptureSessionAudio.h"
#include "platform/av/capture/CaptureSessionFrames.h"
#include "platform/av/capture/CaptureSessionRunState.h"
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

namespace av {

class CaptureConnection;
class CaptureDevice;
class CaptureDeviceInput;
class CaptureOutput;
class CaptureInputPort;
class PreviewLayer;

enum class SessionPreset {
    Photo,
    High,
    Medium,
    Low,
    Preset640x480,
    Preset1280x720,
    Preset1920x1080,
    Preset3840x2160,
    InputPriority,
};
// The platform's name of a preset ("AVCaptureSessionPresetPhoto").
std::string sessionPresetName(SessionPreset preset);

// Notifications a session posts (object: the session), and the keys of their details.
namespace capturesession {
inline constexpr const char* DidStartRunningNotification = "AVCaptureSessionDidStartRunningNotification";
inline constexpr const char* DidStopRunningNotification = "AVCaptureSessionDidStopRunningNotification";
inline constexpr const char* RuntimeErrorNotification = "AVCaptureSessionRuntimeErrorNotification";
inline constexpr const char* WasInterruptedNotification = "AVCaptureSessionWasInterruptedNotification";
inline constexpr const char* InterruptionEndedNotification = "AVCaptureSessionInterruptionEndedNotification";
// A dictionary {"code": integer, "localizedDescription": text}.
inline constexpr const char* ErrorKey = "AVCaptureSessionErrorKey";
inline constexpr const char* InterruptionReasonKey = "AVCaptureSessionInterruptionReasonKey";
// Interruption reasons, as the platform numbers them.
inline constexpr int InterruptionReasonVideoDeviceNotAvailableInBackground = 1;
inline constexpr int InterruptionReasonAudioDeviceInUseByAnotherClient = 2;
inline constexpr int InterruptionReasonVideoDeviceInUseByAnotherClient = 3;
}

// Joins inputs to outputs and runs the camera. Inputs and outputs may change at any time; between begin and
// commit configuration the running frames pick the changes up at the commit. startRunning and stopRunning
// return once the session runs or has stopped, and post their notifications on the calling thread.
//
// While it runs with a camera input, the session makes frames of the synthetic scene at the camera's frame
// rate on the run loop's clock: every timer firing renders one (on the manual clock at once on the main
// thread, so that tests see every frame; on the real clock on the session's capture queue, skipping a firing
// while the previous frame is still being rendered) and hands it to the video-data outputs and preview
// layers. A video-data output asking for bi-planar 4:2:0 frames gets the same picture converted to it.
// While it runs with a microphone input, the session hears the microphone's sound and hands it to the audio-data
// outputs in buffers as it is heard, timed on the same clock as the frames. Thread-safe.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static std::shared_ptr<CaptureSession> create();
    ~CaptureSession();

    bool canSetSessionPreset(SessionPreset preset) const;
    SessionPreset sessionPreset() const;
    // Throws PlatformException for a preset that cannot be set. Any preset but InputPriority chooses the
    // camera's format; a client that chooses the camera's format itself turns the preset to InputPriority.
    void setSessionPreset(SessionPreset preset);

    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    // One input of each medium; a camera that cannot run the preset cannot be added.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<CaptureDeviceInput>& input);   // throws when it cannot be added
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);

    std::vector<std::shared_ptr<CaptureOutput>> outputs() const;
    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    void addOutput(const std::shared_ptr<CaptureOutput>& output);   // throws when it cannot be added
    void removeOutput(const std::shared_ptr<CaptureOutput>& output);

    std::vector<std::shared_ptr<CaptureConnection>> connections() const;

    void beginConfiguration();
    void commitConfiguration();

    // startRunning between beginConfiguration and commitConfiguration throws, as the platform does.
    void startRunning();
    void stopRunning();
    bool isRunning() const;
    bool isInterrupted() const;

    // The camera of the session's video input, if any.
    std::shared_ptr<CaptureDevice> videoDevice() const;
    // Frames made since the session was created.
    int64_t frameCount() const { return m_frames.frameCount(); }

    // Simulation: a failure while running (the session stops, then posts the error and its stop), an
    // interruption and its end.
    void simulateRuntimeError(const Error& error);
    void simulateInterruption(int reason);
    void simulateInterruptionEnded();

private:
    friend class PreviewLayer;
    CaptureSession();
    void attachPreviewLayer(const std::shared_ptr<PreviewLayer>& layer);
    void detachPreviewLayer(const PreviewLayer* layer);

    void connectPortLocked(const std::shared_ptr<CaptureInputPort>& port);
    void disconnectPortsLocked(const std::vector<std::shared_ptr<CaptureInputPort>>& ports);
    std::shared_ptr<CaptureDevice> videoDeviceLocked() const;
    void applyPreset(SessionPreset preset, const std::shared_ptr<CaptureDevice>& device);
    void restartFramesIfRunning();
    void startFramesLocked();
    void startAudioLocked();
    void stopProducingLocked();
    void postNotification(const char* name, const plist::Dict& userInfo = {});
    bool hasAudioInputLocked() const;

    mutable std::mutex m_mutex;   // guards everything below
    SessionPreset m_preset = SessionPreset::High;
    std::vector<std::shared_ptr<CaptureDeviceInput>> m_inputs;
    std::vector<std::shared_ptr<CaptureOutput>> m_outputs;
    std::vector<std::weak_ptr<PreviewLayer>> m_layers;
    std::vector<std::shared_ptr<CaptureConnection>> m_connections;
    CaptureSessionRunState m_run;
    CaptureSessionFrames m_frames{{m_mutex, m_connections, m_layers, [this] { return videoDeviceLocked(); }}};
    CaptureSessionAudio m_audio{m_mutex, m_connections};
};

}
