/*
 * Takes still photos through the camera's photo output and feeds them into the same filter graph
 * as the live video. capturePhoto holds the frame-rendering semaphore so that no video frame
 * enters the graph, then starts a PhotoRequest. The request's delegate reports decode the JPEG,
 * push it through the graph as one sample buffer and answer the caller's handler once. The handler
 * runs before the semaphore is released, so filters still hold the photo's output when the
 * ProcessedUpToFilter variants read it. A photo too large for a texture is resized as BGRA;
 * otherwise it becomes bi-planar YUV when the camera captures YUV.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioStillCamera.h"

#include "platform/av/capture/PhotoCaptureDelegate.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/media/codec/BgraToYuv420.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapResampler.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

#include <vector>

// One photo request: answers its handler exactly once, whichever of the delegate's reports comes first.
class LumioStillCamera::PhotoRequest : public av::PhotoCaptureDelegate {
public:
    // The camera is held strongly, so it lives as long as the request does.
    PhotoRequest(std::shared_ptr<LumioStillCamera> camera, std::function<void(const std::optional<Error>&)> handler)
        : m_camera(std::move(camera)), m_handler(std::move(handler))
    {
    }
    void captureOutputDidFinishProcessingPhoto(av::PhotoOutput&, const av::CapturePhoto& photo,
                                               const std::optional<Error>& error) override
    {
        // A photo without file data is answered as an error, just like a report that carries one.
        if (error || !photo.fileDataRepresentation()) {
            answer(error ? *error : Error{"the photo has no picture"});
            return;
        }
        m_camera->conserveMemoryForNextFrame();
        Result<void> pushed = m_camera->pushPhoto(*photo.fileDataRepresentation());
        if (!pushed.ok()) {
            answer(pushed.error());
            return;
        }
        // The metadata is set only while the handler runs, so the handler can read the photo's
        // metadata and nothing sees it afterwards.
        m_camera->m_currentCaptureMetadata = photo.metadata();
        answer(std::nullopt);
        m_camera->m_currentCaptureMetadata = {};
    }
    // The last report of a request.
    void captureOutputDidFinishCapture(av::PhotoOutput&, const av::ResolvedPhotoSettings&,
                                       const std::optional<Error>& error) override
    {
        // If the photo was already answered this does nothing; otherwise the capture ended without
        // one, and the caller hears so.
        answer(error ? *error : Error{"the capture ended without a photo"});
        // This may drop the last reference and destroy the request, so nothing may follow it.
        m_keepAlive.reset();
    }

    // The output keeps its delegate only weakly: the request keeps itself until the output's last report.
    std::shared_ptr<PhotoRequest> m_keepAlive;

private:
    void answer(const std::optional<Error>& error)
    {
        if (m_answered)
            return;
        m_answered = true;
        // The capturing flag is cleared before the handler runs.
        m_camera->m_capturing = false;
        m_handler(error);
    }

    std::shared_ptr<LumioStillCamera> m_camera;
    std::function<void(const std::optional<Error>&)> m_handler;
    bool m_answered = false;
};

namespace {

// Photos pass as still frames of a 30 fps movie would.
const MediaTime stillFrameTime = MediaTime::make(1, 30);

}

std::shared_ptr<av::SampleBuffer> LumioCreateResizedSampleBuffer(const av::PixelBuffer& cameraFrame, Size finalSize)
{
    const int width = int(finalSize.width), height = int(finalSize.height);
    // Non-BGRA frames and sizes that truncate to zero or less give null; e.g. a width of 0.5
    // becomes 0.
    if (cameraFrame.pixelFormat() != av::PixelFormat::BGRA32 || width <= 0 || height <= 0)
        return nullptr;
    Bitmap resized = resampleBitmap(av::opaqueBitmapFromBGRA(cameraFrame), width, height);
    return av::SampleBuffer::makeVideo(av::bgraPixelBufferFromBitmap(resized), stillFrameTime, stillFrameTime);
}

std::shared_ptr<av::SampleBuffer> LumioCreatePlanarSampleBuffer(const av::PixelBuffer& photo)
{
    if (photo.pixelFormat() != av::PixelFormat::BGRA32)
        return nullptr;
    const int width = photo.width(), height = photo.height();
    auto planar = av::PixelBuffer::create(width, height, av::PixelFormat::BiPlanar420FullRange);
    // Chroma dimensions round up: a 641 × 481 photo gets 321 × 241 Cb and Cr samples.
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    std::vector<uint8_t> cb(size_t(chromaWidth) * size_t(chromaHeight)), cr(cb.size());
    // Luma is written straight into plane 0 at its own stride, while Cb and Cr go to packed
    // scratch planes first.
    uint8_t* const planes[3] = {planar->baseAddressOfPlane(0), cb.data(), cr.data()};
    const int bytesPerRow[3] = {int(planar->bytesPerRowOfPlane(0)), chromaWidth, chromaWidth};
    av::convertBgraToYuv420(photo.baseAddress(), photo.bytesPerRow(), width, height, true, planes, bytesPerRow);
    // Plane 1 holds Cb,Cr pairs, so the two scratch planes are interleaved row by row at plane 1's
    // stride.
    for (int y = 0; y < chromaHeight; ++y) {
        uint8_t* pairs = planar->baseAddressOfPlane(1) + size_t(y) * planar->bytesPerRowOfPlane(1);
        for (int x = 0; x < chromaWidth; ++x) {
            pairs[2 * x] = cb[size_t(y) * size_t(chromaWidth) + size_t(x)];
            pairs[2 * x + 1] = cr[size_t(y) * size_t(chromaWidth) + size_t(x)];
        }
    }
    return av::SampleBuffer::makeVideo(std::move(planar), stillFrameTime, stillFrameTime);
}

std::shared_ptr<LumioStillCamera> LumioStillCamera::create(av::SessionPreset preset, av::DevicePosition position,
                                                           const std::function<void(LumioVideoCamera&)>& configure)
{
    auto camera = makeLumio<LumioStillCamera>();
    // The photo output is created and added to the session inside the setUp callback, after the
    // caller's configure.
    const bool made = camera->setUp(preset, position, [&camera, &configure](LumioVideoCamera& self) {
        if (configure)
            configure(self);
        camera->m_photoOutput = av::PhotoOutput::create();
        // Photos come as YUV only when the video does and the device has red textures; otherwise
        // video and photos are both switched to BGRA.
        if (self.captureAsYUV() && LumioOpenGLESContext::deviceSupportsRedTextures()) {
            camera->m_photoPixelFormat = av::pixelformat::BiPlanar420FullRange;
        } else {
            self.setCaptureAsYUV(false);
            camera->m_photoPixelFormat = av::pixelformat::BGRA32;
            camera->m_videoOutput->setVideoPixelFormat(av::pixelformat::BGRA32);
        }
        camera->captureSession()->addOutput(camera->m_photoOutput);
    });
    // Null when setUp fails.
    return made ? camera : nullptr;
}

void LumioStillCamera::removeInputsAndOutputs()
{
    // The photo output is removed before the base class removes the rest.
    if (m_photoOutput)
        captureSession()->removeOutput(m_photoOutput);
    LumioVideoCamera::removeInputsAndOutputs();
}

Result<void> LumioStillCamera::pushPhoto(const plist::Data& file)
{
    Result<Image> image = Image::decode(file);
    if (!image.ok())
        return image.error();
    Result<BitmapRef> bitmap = image->bitmap();
    if (!bitmap.ok())
        return bitmap.error();
    const Bitmap& pixels = **bitmap;
    const Size size{double(pixels.width), double(pixels.height)};
    const Size fitted = LumioOpenGLESContext::sizeThatFitsWithinATextureForSize(size);
    std::shared_ptr<av::PixelBuffer> photo = av::bgraPixelBufferFromBitmap(pixels);
    if (!photo)
        return makeError("the photo has no picture to push");
    // A photo too large for a texture is scaled to fit, which only a BGRA picture can be: it goes in as BGRA.
    std::shared_ptr<av::SampleBuffer> sample;
    // Three paths: resize to the fitted size as BGRA, convert to bi-planar YUV when photos are
    // captured as YUV, or push the BGRA buffer as it is.
    if (fitted != size)
        sample = LumioCreateResizedSampleBuffer(*photo, fitted);
    else if (m_photoPixelFormat != av::pixelformat::BGRA32)
        sample = LumioCreatePlanarSampleBuffer(*photo);
    else
        sample = av::SampleBuffer::makeVideo(std::move(photo), stillFrameTime, stillFrameTime);
    if (!sample)
        return makeError("the photo could not be scaled to fit a texture");
    bool processed = false;
    // processVideoSampleBuffer runs on the processing queue and this waits, so the filters have
    // the photo before the handler is answered.
    runSynchronouslyOnVideoProcessingQueue([&] { processed = processVideoSampleBuffer(*sample); });
    // Dropped, the photo never reached the filters: their output is an older picture, not this photo.
    if (!processed)
        return makeError("the photo did not reach the filters: the camera is paused or the application is not active");
    return {};
}

void LumioStillCamera::capturePhoto(std::function<void(const std::optional<Error>&)> whileHeld)
{
    // A photo under way holds the semaphore until its handler has run: asked before the wait, a second photo is
    // refused at once instead of waiting for the first and then being taken after all.
    if (m_capturing.exchange(true)) {
        // The refusal goes to the caller's handler at once, without taking the semaphore.
        whileHeld(Error{"the photo output is already taking a photo", captureInProgressErrorCode, av::errorDomain});
        return;
    }
    // No video frame is in the graph while the photo is: the semaphore is held until the handler has run.
    frameRenderingSemaphore().wait();
    // Signals the semaphore after the caller's handler, so video frames resume only once the
    // handler has read the filters.
    auto handler = [this, whileHeld = std::move(whileHeld)](const std::optional<Error>& error) {
        whileHeld(error);
        frameRenderingSemaphore().signal();
    };
    auto self = std::static_pointer_cast<LumioStillCamera>(shared_from_this());
    auto request = std::make_shared<PhotoRequest>(self, std::move(handler));
    // The request refers to itself, so it lives until captureOutputDidFinishCapture drops that
    // reference.
    request->m_keepAlive = request;
    // Photos are requested as JPEG, which pushPhoto then decodes.
    m_photoOutput->capturePhoto(av::PhotoSettings::photoSettingsWithFormat(av::PhotoCodec::JPEG), request);
}

void LumioStillCamera::capturePhotoAsSampleBufferWithCompletionHandler(
    std::function<void(const std::shared_ptr<av::SampleBuffer>&, const std::optional<Error>&)>)
{
    zlog::info(sampleBufferCaptureUnavailableMessage);
}

void LumioStillCamera::capturePhotoProcessedUpToFilter(const std::shared_ptr<LumioOutput>&,
                                                       std::function<void(const std::optional<Error>&)> handler)
{
    capturePhoto(std::move(handler));
}

void LumioStillCamera::capturePhotoAsImageProcessedUpToFilter(
    const std::shared_ptr<LumioOutput>& filter, std::function<void(const Image&, const std::optional<Error>&)> handler)
{
    capturePhoto([filter, handler = std::move(handler)](const std::optional<Error>& error) {
        // The filter's output is read inside the handler, while the semaphore still keeps video
        // frames out, so it is the photo's picture.
        handler(error ? Image() : filter->imageFromCurrentlyProcessedOutput(), error);
    });
}

void LumioStillCamera::capturePhotoAsJPEGProcessedUpToFilter(
    const std::shared_ptr<LumioOutput>& filter,
    std::function<void(const plist::Data&, const std::optional<Error>&)> handler)
{
    capturePhoto([this, filter, handler = std::move(handler)](const std::optional<Error>& error) {
        if (error) {
            handler({}, error);
            return;
        }
        // Encoded at the camera's JPEG quality; if encoding fails, the handler gets empty data
        // with the error.
        Result<plist::Data> data =
            imageJPEGRepresentation(filter->imageFromCurrentlyProcessedOutput(), m_jpegCompressionQuality);
        handler(data.ok() ? *data : plist::Data{}, data.ok() ? std::nullopt : std::optional<Error>(data.error()));
    });
}

void LumioStillCamera::capturePhotoAsPNGProcessedUpToFilter(
    const std::shared_ptr<LumioOutput>& filter,
    std::function<void(const plist::Data&, const std::optional<Error>&)> handler)
{
    capturePhoto([filter, handler = std::move(handler)](const std::optional<Error>& error) {
        if (error) {
            handler({}, error);
            return;
        }
        // Same as the JPEG variant but PNG-encoded, with no quality setting.
        Result<plist::Data> data = imagePNGRepresentation(filter->imageFromCurrentlyProcessedOutput());
        handler(data.ok() ? *data : plist::Data{}, data.ok() ? std::nullopt : std::optional<Error>(data.error()));
    });
}
