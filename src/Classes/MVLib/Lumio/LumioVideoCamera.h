#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/CaptureTypes.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/LumioOutput.h"
#include "src/Classes/MVLib/Lumio/LumioRotationMode.h"

namespace av {
class CaptureConnection;
class CaptureDevice;
class CaptureDeviceInput;
class PixelBuffer;
class SampleBuffer;
class VideoDataOutput;
}

class LumioVideoCamera;

class LumioVideoCameraDelegate {
public:
    virtual ~LumioVideoCameraDelegate() = default;
    // Before each video frame is processed, on the processing queue.
    virtual void willOutputSampleBuffer(LumioVideoCamera&, const av::SampleBuffer&) {}
};

// A source of live camera frames: a capture session with the camera at a position and a video-data output whose
// BGRA frames (the only kind the platform's cameras deliver) go through the targets with their presentation
// times, turned for the interface orientation. At most one frame is in the graph at a time; a frame that comes
// while one is in flight is dropped.
class LumioVideoCamera : public LumioOutput {
public:
    // Null when no camera is at the position or the session refuses the video output.
    static std::shared_ptr<LumioVideoCamera> create(av::SessionPreset preset = av::SessionPreset::Preset640x480,
                                                    av::DevicePosition position = av::DevicePosition::Back,
                                                    const std::function<void(LumioVideoCamera&)>& configure = {});
    ~LumioVideoCamera() override;

    void startCameraCapture();
    void stopCameraCapture();
    void pauseCameraCapture() { m_capturePaused = true; }
    void resumeCameraCapture() { m_capturePaused = false; }
    bool cameraCaptureIsPaused() const { return m_capturePaused; }

    void rotateCamera();
    av::DevicePosition cameraPosition() const;
    bool isFrontFacingCameraPresent() const;
    void setCaptureSessionPreset(av::SessionPreset preset);
    av::SessionPreset captureSessionPreset() const { return m_captureSessionPreset; }
    void setFrameRate(int32_t rate);
    int32_t frameRate() const { return m_frameRate; }
    std::shared_ptr<av::CaptureConnection> videoCaptureConnection() const;

    void setOutputImageOrientation(int64_t orientation);
    int64_t outputImageOrientation() const { return m_outputImageOrientation; }
    void setHorizontallyMirrorFrontFacingCamera(bool mirror);
    void setHorizontallyMirrorRearFacingCamera(bool mirror);
    LumioRotationMode outputRotation() const { return m_outputRotation; }

    using LumioOutput::addTarget;
    void addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation) override;
    void setDelegate(std::weak_ptr<LumioVideoCameraDelegate> delegate) { m_delegate = std::move(delegate); }
    void setRunBenchmark(bool benchmark) { m_runBenchmark = benchmark; }
    // Milliseconds, over the frames after the first five.
    double averageFrameDurationDuringCapture() const;

    const std::shared_ptr<av::CaptureSession>& captureSession() const { return m_captureSession; }
    const std::shared_ptr<av::CaptureDevice>& inputCamera() const { return m_inputCamera; }
    dispatch::Semaphore& frameRenderingSemaphore() { return m_frameRenderingSemaphore; }
    void removeInputsAndOutputs();

    // A camera frame: taken when no frame is in flight, then processed on the processing queue.
    void captureOutputDidOutputSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer);
    // On the processing queue: uploads the frame and hands it to the targets; false when it was dropped (the
    // camera paused, the application inactive or the buffer without a picture).
    bool processVideoSampleBuffer(const av::SampleBuffer& sampleBuffer);

protected:
    LumioVideoCamera() = default;
    // The session set-up; false (with a log line) when there is no camera or no output.
    bool setUp(av::SessionPreset preset, av::DevicePosition position,
               const std::function<void(LumioVideoCamera&)>& configure);
    void updateOrientationSendToTargets();

    std::shared_ptr<av::CaptureSession> m_captureSession;
    std::shared_ptr<av::VideoDataOutput> m_videoOutput;

private:
    class FrameReceiver;

    std::shared_ptr<av::CaptureDevice> m_inputCamera;
    std::shared_ptr<av::CaptureDeviceInput> m_videoInput;
    std::shared_ptr<FrameReceiver> m_frameReceiver;
    std::shared_ptr<dispatch::SerialQueue> m_cameraProcessingQueue;
    dispatch::Semaphore m_frameRenderingSemaphore{1};
    std::weak_ptr<LumioVideoCameraDelegate> m_delegate;
    av::SessionPreset m_captureSessionPreset = av::SessionPreset::Preset640x480;
    std::atomic<bool> m_capturePaused{false};
    int32_t m_frameRate = 0;
    int64_t m_outputImageOrientation = 1;
    bool m_horizontallyMirrorFrontFacingCamera = false;
    bool m_horizontallyMirrorRearFacingCamera = false;
    LumioRotationMode m_outputRotation = LumioNoRotation;
    bool m_runBenchmark = false;
    // Processing queue.
    GLuint m_frameTexture = 0;
    uint64_t m_numberOfFramesCaptured = 0;
    double m_totalFrameTimeDuringCapture = 0;
};
