/*
 * Runs a capture session from one camera and feeds each frame to the targets as a texture. create
 * calls setUp, which picks the camera and builds the session with a video-data output whose frames
 * reach a FrameReceiver on the camera queue. Each frame is then passed to the video processing
 * queue, uploaded, and sent to the targets with the output rotation. That rotation comes from the
 * interface orientation, the camera's position and the mirror flags, and it is recomputed whenever
 * any of these changes. Frames that arrive while the semaphore is taken are dropped, not queued.
 */
#include "src/Classes/MVLib/Lumio/LumioVideoCamera.h"

#include <chrono>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureDeviceInput.h"
#include "platform/av/capture/DeviceConfiguration.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/LumioInput.h"
#include "src/Classes/MVLib/Lumio/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/LumioPixelBufferTexture.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"

// Takes the video-data output's frames for the camera while it lives.
class LumioVideoCamera::FrameReceiver : public av::VideoDataOutputDelegate {
public:
    // Holds the camera weakly, so the output's delegate does not keep it alive; frames that arrive
    // after the camera is gone are dropped. The static cast matches setUp, which passes the
    // camera's own weak_from_this.
    explicit FrameReceiver(std::weak_ptr<LumioOutput> camera) : m_camera(std::move(camera)) {}
    void captureOutputDidOutputSampleBuffer(av::VideoDataOutput&, const std::shared_ptr<av::SampleBuffer>& sample,
                                            av::CaptureConnection&) override
    {
        if (auto camera = std::static_pointer_cast<LumioVideoCamera>(m_camera.lock()))
            camera->captureOutputDidOutputSampleBuffer(sample);
    }

private:
    std::weak_ptr<LumioOutput> m_camera;
};

namespace {

// Rotation by interface orientation (portrait, upside down, landscape left, landscape right) for the back camera
// unmirrored; mirroring, or the front camera, takes the mirrored row, and both together cancel.
constexpr LumioRotationMode kPlain[4] = {LumioRotateRight, LumioRotateLeft, LumioNoRotation, LumioRotate180};
constexpr LumioRotationMode kMirrored[4] = {LumioRotateRightFlipVertical, LumioRotateRightFlipHorizontal,
                                            LumioFlipVertical, LumioFlipHorizontal};

// Maps interface orientation values to a column of kPlain and kMirrored; any value not listed,
// portrait included, takes column 0.
int orientationColumn(int64_t orientation)
{
    switch (orientation) {
    case 2: return 1;   // upside down
    case 4: return 2;   // landscape left
    case 3: return 3;   // landscape right
    default: return 0;
    }
}

}

std::shared_ptr<LumioVideoCamera> LumioVideoCamera::create(av::SessionPreset preset, av::DevicePosition position,
                                                           const std::function<void(LumioVideoCamera&)>& configure)
{
    auto camera = makeLumio<LumioVideoCamera>();
    // A camera whose setUp fails is discarded, and nullptr is returned.
    return camera->setUp(preset, position, configure) ? camera : nullptr;
}

bool LumioVideoCamera::setUp(av::SessionPreset preset, av::DevicePosition position,
                             const std::function<void(LumioVideoCamera&)>& configure)
{
    m_cameraProcessingQueue = dispatch::SerialQueue::create("com.halvane.Lumio.cameraProcessingQueue");
    // When several cameras share the position, the last one listed is used.
    for (const auto& device : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (device->position() == position)
            m_inputCamera = device;
    if (!m_inputCamera) {
        zlog::error("LumioVideoCamera: no camera at that position");
        return false;
    }
    m_captureSession = av::CaptureSession::create();
    m_captureSession->beginConfiguration();
    m_captureSessionPreset = preset;
    // The preset is recorded even when the session cannot take it.
    if (m_captureSession->canSetSessionPreset(preset))
        m_captureSession->setSessionPreset(preset);
    // Without a usable input, the session goes on being configured with no input instead of
    // failing.
    if (auto input = av::CaptureDeviceInput::deviceInputWithDevice(m_inputCamera);
        input.ok() && m_captureSession->canAddInput(*input)) {
        m_videoInput = *input;
        m_captureSession->addInput(m_videoInput);
    }
    m_videoOutput = av::VideoDataOutput::create();
    // The output does not discard late frames; dropping happens at the semaphore in
    // captureOutputDidOutputSampleBuffer instead.
    m_videoOutput->setAlwaysDiscardsLateVideoFrames(false);
    m_frameReceiver = std::make_shared<FrameReceiver>(weak_from_this());
    m_videoOutput->setSampleBufferDelegate(m_frameReceiver, *m_cameraProcessingQueue);
    if (!m_captureSession->canAddOutput(m_videoOutput)) {
        zlog::error("Couldn't add video output");
        // The configuration is committed before returning, so the session is not left open.
        m_captureSession->commitConfiguration();
        return false;
    }
    m_captureSession->addOutput(m_videoOutput);
    // The caller's configure runs inside the same configuration and is committed together with
    // everything else.
    if (configure)
        configure(*this);
    m_captureSession->commitConfiguration();
    // Computes the first output rotation now that the camera's position is known.
    updateOrientationSendToTargets();
    return true;
}

LumioVideoCamera::~LumioVideoCamera()
{
    // Capture stops before the input and output are removed; the frame texture is deleted on the
    // processing queue with its context current.
    stopCameraCapture();
    removeInputsAndOutputs();
    if (m_frameTexture) {
        const GLuint texture = m_frameTexture;
        runSynchronouslyOnVideoProcessingQueue([texture] {
            LumioOpenGLESContext::useImageProcessingContext();
            glDeleteTextures(1, &texture);
        });
    }
}

void LumioVideoCamera::removeInputsAndOutputs()
{
    if (!m_captureSession)
        return;
    m_captureSession->beginConfiguration();
    if (m_videoInput)
        m_captureSession->removeInput(m_videoInput);
    if (m_videoOutput)
        m_captureSession->removeOutput(m_videoOutput);
    m_captureSession->commitConfiguration();
}

void LumioVideoCamera::startCameraCapture()
{
    if (!m_captureSession->isRunning())
        m_captureSession->startRunning();
}

void LumioVideoCamera::stopCameraCapture()
{
    if (m_captureSession && m_captureSession->isRunning())
        m_captureSession->stopRunning();
}

void LumioVideoCamera::captureOutputDidOutputSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer)
{
    // Zero timeout: a frame that arrives while the semaphore is taken is dropped instead of
    // waiting.
    if (!m_frameRenderingSemaphore.wait(0))
        return;
    // The shared pointer keeps the camera alive until the queued block has run.
    auto self = std::static_pointer_cast<LumioVideoCamera>(shared_from_this());
    runAsynchronouslyOnVideoProcessingQueue([self, sampleBuffer] {
        // The delegate sees the sample before processing; the semaphore is signalled afterwards,
        // whether or not processing took the frame.
        if (auto delegate = self->m_delegate.lock())
            delegate->willOutputSampleBuffer(*self, *sampleBuffer);
        self->processVideoSampleBuffer(*sampleBuffer);
        self->m_frameRenderingSemaphore.signal();
    });
}

bool LumioVideoCamera::processVideoSampleBuffer(const av::SampleBuffer& sampleBuffer)
{
    // Returns false when capture is paused, when the application is inactive, or when the sample
    // has no image.
    if (m_capturePaused || !LumioOpenGLESContext::applicationIsActive() || !sampleBuffer.imageBuffer())
        return false;
    const auto started = std::chrono::steady_clock::now();
    const av::PixelBuffer& image = *sampleBuffer.imageBuffer();
    LumioOpenGLESContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE0);
    // The previous texture name goes into the upload, and the returned name is kept for the next
    // frame and for deletion; m_outputTexture points at it only while the targets are fed.
    m_frameTexture = lumioUploadPixelBuffer(image, m_frameTexture);
    m_outputTexture = m_frameTexture;
    const Size size{double(image.width()), double(image.height())};
    const MediaTime time = sampleBuffer.presentationTime();
    // The targets and indices are copied, so targets added or removed from a callback do not
    // disturb this loop.
    const auto targets = m_targets;
    const auto indices = m_targetTextureIndices;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Disabled targets get nothing, not even the rotation.
        if (!targets[i]->enabled())
            continue;
        targets[i]->setInputRotation(m_outputRotation, indices[i]);
        // Targets to ignore get the rotation and the texture but no size and no new-frame call.
        if (isTargetToIgnore(targets[i])) {
            targets[i]->setInputTexture(m_outputTexture, indices[i]);
            continue;
        }
        targets[i]->setInputSize(size, indices[i]);
        // Camera frames are sent as colour input, so monochrome input is cleared on each frame.
        targets[i]->setCurrentlyReceivingMonochromeInput(false);
        targets[i]->setInputTexture(m_outputTexture, indices[i]);
        targets[i]->newFrameReadyAtTime(time, indices[i]);
    }
    m_outputTexture = 0;
    if (!m_runBenchmark)
        return true;
    ++m_numberOfFramesCaptured;
    // The first five frames are left out of the timing.
    if (m_numberOfFramesCaptured <= 5)
        return true;
    // The elapsed time runs from the start of this call, upload included, to after the targets are
    // fed.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m_totalFrameTimeDuringCapture += elapsed;
    zlog::info("Average frame time : ", averageFrameDurationDuringCapture(), " ms");
    zlog::info("Current frame time : ", elapsed * 1000, " ms");
    return true;
}

double LumioVideoCamera::averageFrameDurationDuringCapture() const
{
    // Example: eight frames with 0.03 s recorded over frames 6 to 8 give 0.03 / 3 × 1000 = 10 ms;
    // five frames or fewer give 0.
    return m_numberOfFramesCaptured > 5 ? m_totalFrameTimeDuringCapture / double(m_numberOfFramesCaptured - 5) * 1000
                                        : 0;
}

void LumioVideoCamera::addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation)
{
    LumioOutput::addTarget(target, textureLocation);
    // A new target gets the current rotation at once, without waiting for the next orientation
    // change.
    if (target)
        runSynchronouslyOnVideoProcessingQueue([&] { target->setInputRotation(m_outputRotation, textureLocation); });
}

void LumioVideoCamera::setOutputImageOrientation(int64_t orientation)
{
    m_outputImageOrientation = orientation;
    updateOrientationSendToTargets();
}

void LumioVideoCamera::setHorizontallyMirrorFrontFacingCamera(bool mirror)
{
    m_horizontallyMirrorFrontFacingCamera = mirror;
    updateOrientationSendToTargets();
}

void LumioVideoCamera::setHorizontallyMirrorRearFacingCamera(bool mirror)
{
    m_horizontallyMirrorRearFacingCamera = mirror;
    updateOrientationSendToTargets();
}

void LumioVideoCamera::updateOrientationSendToTargets()
{
    // A camera that is not at the back, including no camera at all, uses the front mirror flag.
    const bool back = cameraPosition() == av::DevicePosition::Back;
    const bool mirrored = back ? m_horizontallyMirrorRearFacingCamera : m_horizontallyMirrorFrontFacingCamera;
    const int column = orientationColumn(m_outputImageOrientation);
    // Example: the front camera, unmirrored, in landscape left takes column 2 of kMirrored, which
    // is LumioFlipVertical.
    m_outputRotation = back != mirrored ? kPlain[column] : kMirrored[column];
    // Every target gets the new rotation, whether it is enabled or not.
    runSynchronouslyOnVideoProcessingQueue([this] {
        for (size_t i = 0; i < m_targets.size(); ++i)
            m_targets[i]->setInputRotation(m_outputRotation, m_targetTextureIndices[i]);
    });
}

av::DevicePosition LumioVideoCamera::cameraPosition() const
{
    return m_inputCamera ? m_inputCamera->position() : av::DevicePosition::Unspecified;
}

bool LumioVideoCamera::isFrontFacingCameraPresent() const
{
    for (const auto& device : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (device->position() == av::DevicePosition::Front)
            return true;
    return false;
}

void LumioVideoCamera::rotateCamera()
{
    // Without a front camera there is nothing to switch to.
    if (!isFrontFacingCameraPresent())
        return;
    // From the back the camera switches to the front; from the front, or from no position, it
    // switches to the back.
    const av::DevicePosition wanted =
        cameraPosition() == av::DevicePosition::Back ? av::DevicePosition::Front : av::DevicePosition::Back;
    std::shared_ptr<av::CaptureDevice> device;
    for (const auto& candidate : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (candidate->position() == wanted)
            device = candidate;
    auto input = device ? av::CaptureDeviceInput::deviceInputWithDevice(device)
                        : Result<std::shared_ptr<av::CaptureDeviceInput>>(Error{"no camera"});
    // A missing camera or a failed input leaves the session untouched.
    if (!input.ok())
        return;
    m_captureSession->beginConfiguration();
    m_captureSession->removeInput(m_videoInput);
    // If the new input cannot be added, the old input, still held in m_videoInput, is added back
    // and the camera stays as it was.
    if (m_captureSession->canAddInput(*input)) {
        m_videoInput = *input;
        m_inputCamera = device;
    }
    m_captureSession->addInput(m_videoInput);
    m_captureSession->commitConfiguration();
    // Recomputes the rotation for the new position.
    setOutputImageOrientation(m_outputImageOrientation);
}

void LumioVideoCamera::setCaptureSessionPreset(av::SessionPreset preset)
{
    m_captureSession->beginConfiguration();
    // The preset is stored whether or not the session accepts it.
    m_captureSessionPreset = preset;
    if (m_captureSession->canSetSessionPreset(preset))
        m_captureSession->setSessionPreset(preset);
    m_captureSession->commitConfiguration();
}

void LumioVideoCamera::setFrameRate(int32_t rate)
{
    // The rate is stored even when there is no camera.
    m_frameRate = rate;
    if (!m_inputCamera)
        return;
    // Both ends of the frame duration are fixed, so the camera runs at exactly that rate; zero or less gives the
    // camera its own rate back. A rate the format cannot run keeps the camera as it was.
    const MediaTime duration = rate > 0 ? MediaTime::make(1, rate) : MediaTime::invalid();
    const av::CaptureDeviceFormatRef format = m_inputCamera->activeFormat();
    if (duration.isValid() && (!format || !format->supportsFrameDuration(duration))) {
        zlog::warning("The camera cannot run at ", rate, " frames a second");
        return;
    }
    // The configuration is held until return, which covers both frame-duration setters; when it
    // cannot be obtained, nothing changes.
    auto configuration = av::DeviceConfiguration::lock(*m_inputCamera);
    if (!configuration)
        return;
    m_inputCamera->setActiveVideoMinFrameDuration(duration);
    m_inputCamera->setActiveVideoMaxFrameDuration(duration);
}

std::shared_ptr<av::CaptureConnection> LumioVideoCamera::videoCaptureConnection() const
{
    // Returns the connection from this camera's own video output, or nullptr when the session has
    // none.
    for (const auto& connection : m_captureSession->connections())
        if (connection->output() == m_videoOutput.get() && connection->mediaType() == av::MediaType::Video)
            return connection;
    return nullptr;
}
