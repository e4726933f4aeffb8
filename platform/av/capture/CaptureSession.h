#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/PixelBuffer.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

namespace dispatch {
class SerialQueue;
class Timer;
}

namespace av {

class CaptureConnection;
class CaptureDevice;
class CaptureDeviceInput;
class CaptureOutput;
class CaptureInputPort;
class FrameClock;
class FrameScaler;
class PixelBufferPool;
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
    int64_t frameCount() const { return m_frameCount.load(); }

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
    void stopFramesLocked();
    void frameTick();
    struct Consumers;
    void produceFrame(const std::shared_ptr<CaptureDevice>& device, const Consumers& consumers, int64_t number,
                      MediaTime presentationTime, MediaTime duration, double sceneTime);
    void postNotification(const char* name, const plist::Dict& userInfo = {});
    // A buffer of the sensor's pool for frames of this size and format (the outputs' BGRA or bi-planar ones, or
    // the preview's), none while all of them are held downstream.
    std::shared_ptr<PixelBuffer> takeFrameBuffer(int width, int height, PixelFormat format, bool forPreview);
    // The microphone: heard while the session runs with an audio input.
    bool hasAudioInputLocked() const;
    void startAudioLocked();
    void stopAudioLocked();
    void audioTick();

    mutable std::mutex m_mutex;   // guards everything below that is not atomic
    SessionPreset m_preset = SessionPreset::High;
    std::vector<std::shared_ptr<CaptureDeviceInput>> m_inputs;
    std::vector<std::shared_ptr<CaptureOutput>> m_outputs;
    std::vector<std::weak_ptr<PreviewLayer>> m_layers;
    std::vector<std::shared_ptr<CaptureConnection>> m_connections;
    int m_configurationDepth = 0;
    bool m_running = false;
    bool m_interrupted = false;
    std::unique_ptr<FrameClock> m_frameTimer;
    std::shared_ptr<CaptureDevice> m_frameDevice;
    double m_frameStart = 0;
    MediaTime m_frameDuration;
    int64_t m_lastFrameIndex = -1;    // the last frame time a firing has taken, to tell the ones missed since
    uint64_t m_frameGeneration = 0;   // bumped whenever frames stop, so renders of an older run are dropped

    std::shared_ptr<dispatch::SerialQueue> m_captureQueue;
    std::atomic<int> m_rendersPending{0};
    std::atomic<int64_t> m_frameCount{0};
    std::shared_ptr<PixelBufferPool> m_framePool;     // guarded by m_mutex
    std::shared_ptr<PixelBufferPool> m_previewPool;   // guarded by m_mutex
    std::shared_ptr<PixelBufferPool> m_planarPool;    // guarded by m_mutex
    std::unique_ptr<FrameScaler> m_planarConverter;   // frames are made one at a time
    double m_lastPreviewTime = -1e300;                // frames are made one at a time (main thread or capture queue)

    std::shared_ptr<dispatch::Timer> m_audioTimer;   // guarded by m_mutex, as the two below
    double m_audioRate = 0;
    int64_t m_nextAudioSample = 0;   // the first sample of the microphone not yet handed out
};

}
