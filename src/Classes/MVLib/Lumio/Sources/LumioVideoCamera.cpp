/*
 * Drives a capture session for one camera and turns its frames into textures for the filter graph.
 * Setup picks the device at the wanted position and adds its input and a video-data output. The
 * output's delegate hands each sample, on the camera queue, to captureOutputDidOutputSampleBuffer.
 * From there video moves to the video processing queue, throttled by a semaphore, and sound
 * follows once an audio encoding target is set. Bi-planar frames are uploaded as two plane
 * textures and converted to RGB by a shader into a framebuffer texture; BGRA frames are uploaded
 * as they are. The rotation derived from interface orientation and mirroring is kept in
 * m_outputRotation and sent to each target whenever it is recomputed.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioVideoCamera.h"

#include <chrono>

#include "platform/av/capture/AudioDataOutput.h"
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioAudioEncodingTarget.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

// Takes the video-data output's frames for the camera while it lives.
class LumioVideoCamera::FrameReceiver : public av::VideoDataOutputDelegate {
public:
    // Holds the camera weakly, so the output's delegate never keeps it alive; a frame arriving
    // after the camera is gone is dropped.
    explicit FrameReceiver(std::weak_ptr<LumioOutput> camera) : m_camera(std::move(camera)) {}
    void captureOutputDidOutputSampleBuffer(av::VideoDataOutput&, const std::shared_ptr<av::SampleBuffer>& sample,
                                            av::CaptureConnection&) override
    {
        // The weak reference is of the base type, so the camera is cast back to reach its own
        // handler.
        if (auto camera = std::static_pointer_cast<LumioVideoCamera>(m_camera.lock()))
            camera->captureOutputDidOutputSampleBuffer(sample);
    }

private:
    std::weak_ptr<LumioOutput> m_camera;
};

// Takes the audio-data output's sound for the camera while it lives.
class LumioVideoCamera::SoundReceiver : public av::AudioDataOutputDelegate {
public:
    // Weak like FrameReceiver's; sound arriving after the camera is gone is dropped.
    explicit SoundReceiver(std::weak_ptr<LumioOutput> camera) : m_camera(std::move(camera)) {}
    void captureOutputDidOutputSampleBuffer(av::AudioDataOutput&, const std::shared_ptr<av::SampleBuffer>& sample,
                                            av::CaptureConnection&) override
    {
        if (auto camera = std::static_pointer_cast<LumioVideoCamera>(m_camera.lock()))
            camera->captureOutputDidOutputSampleBuffer(sample);
    }

private:
    std::weak_ptr<LumioOutput> m_camera;
};

namespace {

// The planes' Y, Cb and Cr to RGB. The camera codes its frames as BT.601, in full range ('420f') or video range
// ('420v', luma from 16 to 235, chroma from 16 to 240): the range is taken out by the offset and the matrix's
// scale, so both give the same colours.
constexpr const char* kYUVConversionFragmentShaderString =
    "varying highp vec2 textureCoordinate; uniform sampler2D luminanceTexture; uniform sampler2D chrominanceTexture; "
    "uniform mediump mat3 colorConversionMatrix; uniform mediump vec3 yuvOffset; "
    "void main() { mediump vec3 yuv; lowp vec3 rgb; yuv.x = texture2D(luminanceTexture, textureCoordinate).r; "
    "yuv.yz = texture2D(chrominanceTexture, textureCoordinate).ra; rgb = colorConversionMatrix * (yuv - yuvOffset); "
    "gl_FragColor = vec4(rgb, 1); }";

// Columns: what Y, Cb and Cr each add to red, green and blue.
constexpr GLfloat kColorConversion601FullRange[9] = {1, 1, 1, 0, -0.344136f, 1.772f, 1.402f, -0.714136f, 0};
// Video range spreads luma over 16..235, which is 219 steps, so the luma column is scaled by
// 255/219 to reach 0..1; chroma's 224 steps are scaled likewise by 255/224.
constexpr GLfloat kLumaScaleVideoRange = 255.0f / 219.0f;
constexpr GLfloat kChromaScaleVideoRange = 255.0f / 224.0f;
// Column-major, as glUniformMatrix3fv reads it with no transpose. With Cb' and Cr' as chroma less
// the offset: R = Y + 1.402 Cr', G = Y - 0.344136 Cb' - 0.714136 Cr', B = Y + 1.772 Cb'.
constexpr GLfloat kColorConversion601VideoRange[9] = {kLumaScaleVideoRange,
                                                      kLumaScaleVideoRange,
                                                      kLumaScaleVideoRange,
                                                      0,
                                                      -0.344136f * kChromaScaleVideoRange,
                                                      1.772f * kChromaScaleVideoRange,
                                                      1.402f * kChromaScaleVideoRange,
                                                      -0.714136f * kChromaScaleVideoRange,
                                                      0};
// Subtracted before the matrix. Full-range white (Y=255, Cb=Cr=128) becomes (1,0,0) and so RGB
// (1,1,1). In video range, Y=235 gives (235-16)/255 times 255/219, which is again 1.
constexpr GLfloat kYUVOffsetFullRange[3] = {0, 128.0f / 255, 128.0f / 255};
constexpr GLfloat kYUVOffsetVideoRange[3] = {16.0f / 255, 128.0f / 255, 128.0f / 255};

// Rotation by interface orientation (portrait, upside down, landscape left, landscape right) for the back camera
// unmirrored; mirroring, or the front camera, takes the mirrored row, and both together cancel.
constexpr LumioRotationMode kPlain[4] = {LumioRotateRight, LumioRotateLeft, LumioNoRotation, LumioRotate180};
constexpr LumioRotationMode kMirrored[4] = {LumioRotateRightFlipVertical, LumioRotateRightFlipHorizontal,
                                            LumioFlipVertical, LumioFlipHorizontal};

// Maps an interface orientation to a column of kPlain and kMirrored; any value not listed takes
// column 0.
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
    // Null when setUp fails, so a caller never gets a camera without its device and video output.
    return camera->setUp(preset, position, configure) ? camera : nullptr;
}

bool LumioVideoCamera::setUp(av::SessionPreset preset, av::DevicePosition position,
                             const std::function<void(LumioVideoCamera&)>& configure)
{
    // Camera frames and sound arrive on these two serial queues; the GL work they lead to runs on
    // the shared video processing queue.
    m_cameraProcessingQueue = dispatch::SerialQueue::create("com.halvane.Lumio.cameraProcessingQueue");
    m_audioProcessingQueue = dispatch::SerialQueue::create("com.halvane.Lumio.audioProcessingQueue");
    // The program needs the processing context, so it is built on that queue before any frame can
    // arrive.
    if (m_captureAsYUV)
        runSynchronouslyOnVideoProcessingQueue([this] { setUpYUVConversion(); });
    // If several devices sit at the requested position, the last one listed is used.
    for (const auto& device : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (device->position() == position)
            m_inputCamera = device;
    if (!m_inputCamera) {
        zlog::error("LumioVideoCamera: no camera at that position");
        return false;
    }
    m_captureSession = av::CaptureSession::create();
    // Session changes from here to commitConfiguration are applied together. The early return
    // below commits first, so begin and commit stay paired.
    m_captureSession->beginConfiguration();
    m_captureSessionPreset = preset;
    if (m_captureSession->canSetSessionPreset(preset))
        m_captureSession->setSessionPreset(preset);
    // A device input that cannot be made or added is left out without ending setup.
    if (auto input = av::CaptureDeviceInput::deviceInputWithDevice(m_inputCamera);
        input.ok() && m_captureSession->canAddInput(*input)) {
        m_videoInput = *input;
        m_captureSession->addInput(m_videoInput);
    }
    m_videoOutput = av::VideoDataOutput::create();
    // The output keeps late frames. Dropping happens instead in
    // captureOutputDidOutputSampleBuffer, while earlier frames are still being processed.
    m_videoOutput->setAlwaysDiscardsLateVideoFrames(false);
    if (m_captureAsYUV) {
        const std::vector<uint32_t> formats = m_videoOutput->availableVideoPixelFormatTypes();
        // Full range is chosen when the output offers it; otherwise video range, which the shader
        // handles with its own matrix and offset.
        const bool fullRange =
            std::find(formats.begin(), formats.end(), av::pixelformat::BiPlanar420FullRange) != formats.end();
        m_videoOutput->setVideoPixelFormat(fullRange ? av::pixelformat::BiPlanar420FullRange
                                                     : av::pixelformat::BiPlanar420VideoRange);
    } else {
        m_videoOutput->setVideoPixelFormat(av::pixelformat::BGRA32);
    }
    // weak_from_this yields a usable reference only once the camera is owned by a shared pointer.
    m_frameReceiver = std::make_shared<FrameReceiver>(weak_from_this());
    m_videoOutput->setSampleBufferDelegate(m_frameReceiver, *m_cameraProcessingQueue);
    if (!m_captureSession->canAddOutput(m_videoOutput)) {
        zlog::error("Couldn't add video output");
        m_captureSession->commitConfiguration();
        return false;
    }
    m_captureSession->addOutput(m_videoOutput);
    // configure runs while the configuration is still open, so whatever it changes is committed
    // together with the video output.
    if (configure)
        configure(*this);
    m_captureSession->commitConfiguration();
    // Sets the first rotation from the chosen camera's position and the current orientation.
    updateOrientationSendToTargets();
    return true;
}

LumioVideoCamera::~LumioVideoCamera()
{
    // Buffers already on their way find the camera gone.
    m_living = false;
    // The session is stopped before its inputs and outputs are removed. The GL objects are then
    // freed in the processing context they were made in.
    stopCameraCapture();
    removeInputsAndOutputs();
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        destroyYUVConversionFBO();
        m_frameTexture.reset();
        m_luminanceTexture.reset();
        m_chrominanceTexture.reset();
    });
}

void LumioVideoCamera::removeInputsAndOutputs()
{
    // A camera whose setUp ended before the session was made has nothing to remove.
    if (!m_captureSession)
        return;
    m_captureSession->beginConfiguration();
    if (m_videoInput)
        m_captureSession->removeInput(m_videoInput);
    if (m_videoOutput)
        m_captureSession->removeOutput(m_videoOutput);
    // Audio parts are removed only while a microphone is held, which setAudioEncodingTarget sets.
    if (m_microphone) {
        if (m_audioInput)
            m_captureSession->removeInput(m_audioInput);
        if (m_audioOutput)
            m_captureSession->removeOutput(m_audioOutput);
    }
    m_captureSession->commitConfiguration();
}

void LumioVideoCamera::startCameraCapture()
{
    // Needs a session; every camera returned by create has one.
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
    // Audio and video come through the same handler. Sound goes to the processing queue without
    // throttling and is skipped there once the camera is marked as going away.
    if (sampleBuffer->audioBuffer()) {
        auto self = std::static_pointer_cast<LumioVideoCamera>(shared_from_this());
        runAsynchronouslyOnVideoProcessingQueue([self, sampleBuffer] {
            if (self->m_living)
                self->processAudioSampleBuffer(sampleBuffer);
        });
        return;
    }
    // Non-blocking. If no count is left because frames taken earlier are still on the processing
    // queue, this frame is dropped rather than queued, so frames never pile up behind slow
    // filters.
    if (!m_frameRenderingSemaphore.wait(0))
        return;
    auto self = std::static_pointer_cast<LumioVideoCamera>(shared_from_this());
    // The delegate sees the sample first. The frame is then processed, and signalling the
    // semaphore lets a later frame in.
    runAsynchronouslyOnVideoProcessingQueue([self, sampleBuffer] {
        if (auto delegate = self->m_delegate.lock())
            delegate->willOutputSampleBuffer(*self, *sampleBuffer);
        self->processVideoSampleBuffer(*sampleBuffer);
        self->m_frameRenderingSemaphore.signal();
    });
}

bool LumioVideoCamera::processVideoSampleBuffer(const av::SampleBuffer& sampleBuffer)
{
    // A paused capture, an inactive application or a sample without an image produces no frame and
    // returns false.
    if (m_capturePaused || !LumioOpenGLESContext::applicationIsActive() || !sampleBuffer.imageBuffer())
        return false;
    const av::PixelFormat format = sampleBuffer.imageBuffer()->pixelFormat();
    if (format != av::PixelFormat::BGRA32 && !av::isBiPlanar420(format)) {
        zlog::error("LumioVideoCamera: a frame in a format the camera does not deliver is left out");
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    const av::PixelBuffer& image = *sampleBuffer.imageBuffer();
    const MediaTime time = sampleBuffer.presentationTime();
    LumioOpenGLESContext::useImageProcessingContext();
    // The planes are uploaded and converted into the conversion texture, and that texture becomes
    // the output handed to targets.
    if (av::isBiPlanar420(image.pixelFormat())) {
        uploadPlanes(image);
        if (!allTargetsWantMonochromeData())
            convertYUVToRGBOutput(image.pixelFormat() == av::PixelFormat::BiPlanar420FullRange);
        m_outputTexture = GLTextureView(m_yuvConversionTexture.get());
        updateTargetsForVideoCameraUsingCacheTextureAtWidth(image.width(), image.height(), time, true);
    } else {
        glActiveTexture(GL_TEXTURE0);
        // BGRA frames become the output texture as uploaded, with no conversion pass.
        lumioUploadPixelBuffer(image, m_frameTexture);
        m_outputTexture = GLTextureView(m_frameTexture.get());
        updateTargetsForVideoCameraUsingCacheTextureAtWidth(image.width(), image.height(), time, false);
    }
    // The texture is the camera's own, kept between frames; the graph sees it only while the frame is handed on.
    m_outputTexture.reset();
    if (!m_runBenchmark)
        return true;
    ++m_numberOfFramesCaptured;
    // The first five frames are counted but not timed.
    if (m_numberOfFramesCaptured <= 5)
        return true;
    // Seconds from the start of processing to now, covering the upload, the conversion and the
    // hand-off to targets.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    m_totalFrameTimeDuringCapture += elapsed;
    zlog::info("Average frame time : ", averageFrameDurationDuringCapture(), " ms");
    zlog::info("Current frame time : ", elapsed * 1000, " ms");
    return true;
}

void LumioVideoCamera::updateTargetsForVideoCameraUsingCacheTextureAtWidth(int width, int height, const MediaTime& time,
                                                                           bool planar)
{
    const Size size{double(width), double(height)};
    // The loop walks copies of the target lists, so it sees the targets as they were when the
    // frame came, even if handling a frame changes the lists.
    const auto targets = m_targets;
    const auto indices = m_targetTextureIndices;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i]->enabled())
            continue;
        targets[i]->setInputRotation(m_outputRotation, indices[i]);
        // Ignored targets get rotation and texture only, with no size and no new-frame call.
        if (isTargetToIgnore(targets[i])) {
            targets[i]->setInputTexture(m_outputTexture.name(), indices[i]);
            continue;
        }
        targets[i]->setInputSize(size, indices[i]);
        // Only a frame that came as planes has its luminance alone: a BGRA photo goes to every target whole.
        const bool monochrome = targets[i]->wantsMonochromeInput() && m_captureAsYUV && planar;
        targets[i]->setCurrentlyReceivingMonochromeInput(monochrome);
        targets[i]->setInputTexture(monochrome ? m_luminanceTexture.get() : m_outputTexture.name(), indices[i]);
        targets[i]->newFrameReadyAtTime(time, indices[i]);
    }
}

// YUV conversion -----------------------------------------------------------------------------------------

void LumioVideoCamera::setUpYUVConversion()
{
    // Built once; the attribute and uniform locations are kept for every later conversion pass.
    m_yuvConversionProgram = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
        kLumioVertexShaderString, kYUVConversionFragmentShaderString, {}, "LumioVideoCamera", __LINE__);
    m_yuvConversionPositionAttribute = GLint(m_yuvConversionProgram->attributeIndex("position"));
    m_yuvConversionTextureCoordinateAttribute = GLint(m_yuvConversionProgram->attributeIndex("inputTextureCoordinate"));
    m_yuvConversionLuminanceTextureUniform = m_yuvConversionProgram->uniformIndex("luminanceTexture");
    m_yuvConversionChrominanceTextureUniform = m_yuvConversionProgram->uniformIndex("chrominanceTexture");
    m_yuvConversionMatrixUniform = m_yuvConversionProgram->uniformIndex("colorConversionMatrix");
    m_yuvConversionOffsetUniform = m_yuvConversionProgram->uniformIndex("yuvOffset");
}

void LumioVideoCamera::uploadPlanes(const av::PixelBuffer& image)
{
    // The conversion framebuffer matches the frame size, so any change of size rebuilds it before
    // the planes are uploaded.
    if (image.width() != m_imageBufferWidth || image.height() != m_imageBufferHeight) {
        m_imageBufferWidth = image.width();
        m_imageBufferHeight = image.height();
        destroyYUVConversionFBO();
        createYUVConversionFBO();
    }
    // Units 4 and 5 hold luminance and chrominance; convertYUVToRGBOutput binds the same units and
    // points its samplers at them.
    glActiveTexture(GL_TEXTURE4);
    lumioUploadPlane(image, 0, m_luminanceTexture);
    glActiveTexture(GL_TEXTURE5);
    lumioUploadPlane(image, 1, m_chrominanceTexture);
}

void LumioVideoCamera::convertYUVToRGBOutput(bool fullRange)
{
    LumioOpenGLESContext::setActiveShaderProgram(m_yuvConversionProgram);
    // Renders into the conversion texture with the viewport at the frame's size.
    setYUVConversionFBO();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, m_luminanceTexture.get());
    glUniform1i(m_yuvConversionLuminanceTextureUniform, 4);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, m_chrominanceTexture.get());
    glUniform1i(m_yuvConversionChrominanceTextureUniform, 5);
    // The frame's range chooses the matrix and the offset together, so both are always for the
    // same range.
    glUniformMatrix3fv(m_yuvConversionMatrixUniform, 1, GL_FALSE,
                       fullRange ? kColorConversion601FullRange : kColorConversion601VideoRange);
    glUniform3fv(m_yuvConversionOffsetUniform, 1, fullRange ? kYUVOffsetFullRange : kYUVOffsetVideoRange);
    lumioDrawFullQuad(m_yuvConversionPositionAttribute, m_yuvConversionTextureCoordinateAttribute);
}

void LumioVideoCamera::setYUVConversionFBO()
{
    // Made on demand if no size change has created it yet.
    if (!m_yuvConversionFramebuffer)
        createYUVConversionFBO();
    glBindFramebuffer(GL_FRAMEBUFFER, m_yuvConversionFramebuffer.get());
    glViewport(0, 0, m_imageBufferWidth, m_imageBufferHeight);
}

void LumioVideoCamera::createYUVConversionFBO()
{
    glActiveTexture(GL_TEXTURE1);
    m_yuvConversionFramebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, m_yuvConversionFramebuffer.get());
    // A texture still held is reused. destroyYUVConversionFBO clears it, so a size change gets a
    // fresh one.
    if (!m_yuvConversionTexture)
        m_yuvConversionTexture = createLinearClampedTexture();
    glBindTexture(GL_TEXTURE_2D, m_yuvConversionTexture.get());
    // Storage only, with no pixels; the conversion pass fills it for each frame.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_imageBufferWidth, m_imageBufferHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_yuvConversionTexture.get(), 0);
    ZASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "Incomplete filter FBO");
    // Targets made before the first frame learn the texture they will be given.
    m_outputTexture = GLTextureView(m_yuvConversionTexture.get());
    notifyTargetsAboutNewOutputTexture();
}

void LumioVideoCamera::destroyYUVConversionFBO()
{
    m_yuvConversionFramebuffer.reset();
    m_yuvConversionTexture.reset();
}

// Audio --------------------------------------------------------------------------------------------------

void LumioVideoCamera::setAudioEncodingTarget(std::shared_ptr<LumioAudioEncodingTarget> target)
{
    // Runs on the processing queue, where audio samples are handled too, so changing the target
    // never overlaps handing a buffer to it.
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_captureSession->beginConfiguration();
        if (target) {
            // The microphone, its input and the audio output are set up only once; a later
            // non-null target keeps them.
            if (!m_microphone) {
                m_microphone = av::CaptureDevice::defaultDeviceWithMediaType(av::MediaType::Audio);
                auto input = m_microphone ? av::CaptureDeviceInput::deviceInputWithDevice(m_microphone)
                                          : Result<std::shared_ptr<av::CaptureDeviceInput>>(Error{"no microphone"});
                if (input.ok() && m_captureSession->canAddInput(*input)) {
                    m_audioInput = *input;
                    m_captureSession->addInput(m_audioInput);
                }
                m_audioOutput = av::AudioDataOutput::create();
                if (m_captureSession->canAddOutput(m_audioOutput)) {
                    m_captureSession->addOutput(m_audioOutput);
                } else {
                    zlog::error("Couldn't add audio output");
                }
                // Sound arrives on the audio queue through a weak receiver, just as video does.
                m_soundReceiver = std::make_shared<SoundReceiver>(weak_from_this());
                m_audioOutput->setSampleBufferDelegate(m_soundReceiver, *m_audioProcessingQueue);
            }
        } else {
            // A null target takes the microphone's input and output out of the session.
            removeAudioInputAndOutput();
        }
        m_captureSession->commitConfiguration();
        // Set where the sound is handed over, so a buffer on its way meets the old target or the new one.
        LumioOutput::setAudioEncodingTarget(std::move(target));
    });
}

void LumioVideoCamera::removeAudioInputAndOutput()
{
    if (m_audioOutput)
        m_captureSession->removeOutput(m_audioOutput);
    if (m_audioInput)
        m_captureSession->removeInput(m_audioInput);
    m_audioOutput.reset();
    m_audioInput.reset();
    // Clearing the microphone lets the next non-null target set audio up again, and makes
    // removeInputsAndOutputs skip audio.
    m_microphone.reset();
}

void LumioVideoCamera::processAudioSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer)
{
    // With no target set, the sample is dropped.
    if (auto target = audioEncodingTarget())
        target->processAudioBuffer(sampleBuffer);
}

double LumioVideoCamera::averageFrameDurationDuringCapture() const
{
    // Milliseconds per timed frame, leaving out the first five. For 15 frames captured with 0.1 s
    // timed, this is 0.1 / 10 * 1000 = 10 ms; with five frames or fewer it is 0.
    return m_numberOfFramesCaptured > 5 ? m_totalFrameTimeDuringCapture / double(m_numberOfFramesCaptured - 5) * 1000
                                        : 0;
}

void LumioVideoCamera::addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation)
{
    LumioOutput::addTarget(target, textureLocation);
    // A new target learns the current rotation at once instead of waiting for the next orientation
    // change.
    if (target)
        runSynchronouslyOnVideoProcessingQueue([&] { target->setInputRotation(m_outputRotation, textureLocation); });
}

void LumioVideoCamera::setOutputImageOrientation(int64_t orientation)
{
    // Each of these setters stores its value and then recomputes the rotation sent to targets.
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
    const bool back = cameraPosition() == av::DevicePosition::Back;
    // The back camera unmirrored in landscape left gives column 2 and kPlain's LumioNoRotation;
    // the front camera unmirrored in the same orientation gives kMirrored's LumioFlipVertical.
    const bool mirrored = back ? m_horizontallyMirrorRearFacingCamera : m_horizontallyMirrorFrontFacingCamera;
    const int column = orientationColumn(m_outputImageOrientation);
    // back != mirrored selects the plain row only for an unmirrored back camera or a mirrored
    // front one.
    m_outputRotation = back != mirrored ? kPlain[column] : kMirrored[column];
    // Synchronous, so each target holds the new rotation when the setter returns.
    runSynchronouslyOnVideoProcessingQueue([this] {
        for (size_t i = 0; i < m_targets.size(); ++i)
            m_targets[i]->setInputRotation(m_outputRotation, m_targetTextureIndices[i]);
    });
}

av::DevicePosition LumioVideoCamera::cameraPosition() const
{
    // Unspecified until a camera has been found.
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
    if (!isFrontFacingCameraPresent())
        return;
    const av::DevicePosition wanted =
        cameraPosition() == av::DevicePosition::Back ? av::DevicePosition::Front : av::DevicePosition::Back;
    std::shared_ptr<av::CaptureDevice> device;
    // If several devices sit at the other position, the last one listed is taken, as in setUp.
    for (const auto& candidate : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (candidate->position() == wanted)
            device = candidate;
    auto input = device ? av::CaptureDeviceInput::deviceInputWithDevice(device)
                        : Result<std::shared_ptr<av::CaptureDeviceInput>>(Error{"no camera"});
    // If the other camera's input cannot be made, the session is left as it was.
    if (!input.ok())
        return;
    m_captureSession->beginConfiguration();
    // The current input is removed first. If the new one cannot be added, the old input is added
    // back and the camera stays where it was.
    m_captureSession->removeInput(m_videoInput);
    if (m_captureSession->canAddInput(*input)) {
        m_videoInput = *input;
        m_inputCamera = device;
    }
    m_captureSession->addInput(m_videoInput);
    m_captureSession->commitConfiguration();
    // Recomputes the rotation for the new camera position, keeping the same orientation.
    setOutputImageOrientation(m_outputImageOrientation);
}

void LumioVideoCamera::setCaptureSessionPreset(av::SessionPreset preset)
{
    m_captureSession->beginConfiguration();
    m_captureSessionPreset = preset;
    // A preset the session refuses is still recorded, while the session keeps its current one.
    if (m_captureSession->canSetSessionPreset(preset))
        m_captureSession->setSessionPreset(preset);
    m_captureSession->commitConfiguration();
}

void LumioVideoCamera::setFrameRate(int32_t rate)
{
    // The rate is recorded even when there is no camera.
    m_frameRate = rate;
    if (!m_inputCamera)
        return;
    // Both ends of the frame duration are fixed, so the camera runs at exactly that rate; zero or less gives the
    // camera its own rate back. A rate the format cannot run keeps the camera as it was.
    const MediaTime duration = rate > 0 ? MediaTime::make(1, rate) : MediaTime::invalid();
    const av::CaptureDeviceFormatRef format = m_inputCamera->activeFormat();
    // A rate of 30 asks for a frame duration of 1/30 s, which the active format must support.
    if (duration.isValid() && (!format || !format->supportsFrameDuration(duration))) {
        zlog::warning("The camera cannot run at ", rate, " frames a second");
        return;
    }
    // The device is changed only while its configuration is locked; if locking fails, nothing
    // changes.
    auto configuration = av::DeviceConfiguration::lock(*m_inputCamera);
    if (!configuration)
        return;
    m_inputCamera->setActiveVideoMinFrameDuration(duration);
    m_inputCamera->setActiveVideoMaxFrameDuration(duration);
}

std::shared_ptr<av::CaptureConnection> LumioVideoCamera::videoCaptureConnection() const
{
    // Returns the video connection feeding the video output, or null when the session has none.
    for (const auto& connection : m_captureSession->connections())
        if (connection->output() == m_videoOutput.get() && connection->mediaType() == av::MediaType::Video)
            return connection;
    return nullptr;
}
