#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/CaptureTypes.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"

class GLProgram;

namespace av {
class AudioDataOutput;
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
// frames go through the targets with their presentation times, turned for the interface orientation. Frames are
// taken as bi-planar 4:2:0 (full range when the output offers it, else video range): their luminance and
// chrominance planes are bound on texture units 4 and 5 and converted to RGB on the GPU, except that targets which
// want monochrome input get the luminance plane itself, and no conversion runs when every target does. BGRA
// frames (the still camera's photos) go through as they are. At most one frame is in the graph at a time; a frame
// that comes while one is in flight is dropped. With an audio encoding target, the microphone joins the session
// and its sound goes to the target on the processing queue.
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
    // The microphone and an audio-data output join the session for a target, and leave it for none.
    void setAudioEncodingTarget(std::shared_ptr<LumioAudioEncodingTarget> target) override;
    bool captureAsYUV() const { return m_captureAsYUV; }
    // Off: frames come as BGRA (the still camera turns it off where the GPU cannot take planes).
    void setCaptureAsYUV(bool yuv) { m_captureAsYUV = yuv; }
    const std::shared_ptr<av::CaptureDevice>& microphone() const { return m_microphone; }
    void setDelegate(std::weak_ptr<LumioVideoCameraDelegate> delegate) { m_delegate = std::move(delegate); }
    void setRunBenchmark(bool benchmark) { m_runBenchmark = benchmark; }
    // Milliseconds, over the frames after the first five.
    double averageFrameDurationDuringCapture() const;

    const std::shared_ptr<av::CaptureSession>& captureSession() const { return m_captureSession; }
    const std::shared_ptr<av::CaptureDevice>& inputCamera() const { return m_inputCamera; }
    dispatch::Semaphore& frameRenderingSemaphore() { return m_frameRenderingSemaphore; }
    void removeInputsAndOutputs();

    // A camera frame (taken when no frame is in flight) or a buffer of the microphone's sound, then processed on
    // the processing queue while the camera lives.
    void captureOutputDidOutputSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer);
    // On the processing queue: uploads the frame and hands it to the targets; false when it was dropped (the
    // camera paused, the application inactive or the buffer without a picture).
    bool processVideoSampleBuffer(const av::SampleBuffer& sampleBuffer);
    // On the processing queue: the sound goes to the audio encoding target.
    void processAudioSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer);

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
    class SoundReceiver;

    // Processing queue.
    void setUpYUVConversion();
    // Uploads the two planes on texture units 4 and 5; a new frame size rebuilds the conversion framebuffer.
    void uploadPlanes(const av::PixelBuffer& image);
    void convertYUVToRGBOutput(bool fullRange);
    void setYUVConversionFBO();
    void createYUVConversionFBO();
    void destroyYUVConversionFBO();
    // `planar`: the frame came as planes, so the luminance plane is there for targets that want it alone.
    void updateTargetsForVideoCameraUsingCacheTextureAtWidth(int width, int height, const MediaTime& time, bool planar);
    void removeAudioInputAndOutput();

    std::shared_ptr<av::CaptureDevice> m_inputCamera;
    std::shared_ptr<av::CaptureDeviceInput> m_videoInput;
    std::shared_ptr<FrameReceiver> m_frameReceiver;
    std::shared_ptr<SoundReceiver> m_soundReceiver;
    std::shared_ptr<av::CaptureDevice> m_microphone;
    std::shared_ptr<av::CaptureDeviceInput> m_audioInput;
    std::shared_ptr<av::AudioDataOutput> m_audioOutput;
    std::shared_ptr<dispatch::SerialQueue> m_cameraProcessingQueue;
    std::shared_ptr<dispatch::SerialQueue> m_audioProcessingQueue;
    std::atomic<bool> m_living{true};
    bool m_captureAsYUV = true;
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
    GLTextureName m_frameTexture;
    std::shared_ptr<GLProgram> m_yuvConversionProgram;
    GLint m_yuvConversionPositionAttribute = 0;
    GLint m_yuvConversionTextureCoordinateAttribute = 1;
    GLint m_yuvConversionLuminanceTextureUniform = -1;
    GLint m_yuvConversionChrominanceTextureUniform = -1;
    GLint m_yuvConversionMatrixUniform = -1;
    GLint m_yuvConversionOffsetUniform = -1;
    GLFramebufferName m_yuvConversionFramebuffer;
    GLTextureName m_yuvConversionTexture;
    GLTextureName m_luminanceTexture;
    GLTextureName m_chrominanceTexture;
    int32_t m_imageBufferWidth = 0;
    int32_t m_imageBufferHeight = 0;
    uint64_t m_numberOfFramesCaptured = 0;
    double m_totalFrameTimeDuringCapture = 0;
};
