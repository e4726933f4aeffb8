/*
 * Checks a photo capture against the output, its session and the camera, resolves its settings and
 * hands the shot to the pipeline as four stages. Every check that can raise runs before the
 * settings' uniqueID is recorded, so a rejected call leaves m_usedSettings and m_nextError
 * unchanged. The uniqueID is recorded and the pending simulated error is taken together under
 * m_mutex. The request carries the resolved settings, the frame and the still description through
 * the stages. A stage touches the output only after locking a weak pointer to it. Frame times are
 * chained through m_lastPhotoFrameTime, so photos asked for in quick succession land on successive
 * sensor frames.
 */
#include "platform/av/capture/PhotoCapture.h"

#include <algorithm>
#include <cstdio>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoDelivery.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/PhotoPipeline.h"
#include "platform/av/capture/PhotoRequest.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/WallClock.h"

namespace av {

namespace {

// Only scales down, since the scale is capped at 1, so that the longer side is at most longSide.
// Each side is then rounded down to even and kept at least 2. For example, 4032×3024 with a long
// side of 1008 gives a scale of 0.25 and 1008×756.
Dimensions scaledToLongSide(Dimensions d, int longSide)
{
    double scale = std::min(1.0, double(longSide) / std::max(d.width, d.height));
    // H.264 wants even sides.
    return {std::max(2, int(d.width * scale) & ~1), std::max(2, int(d.height * scale) & ~1)};
}

}

using photooutput::contains;
using photooutput::raise;

void PhotoCapture::capturePhoto(const PhotoSettings& settings, std::weak_ptr<PhotoCaptureDelegate> delegate)
{
    PhotoOutput& output = m_parts.output;
    auto connection = output.connectionWithMediaType(MediaType::Video);
    auto owner = output.session();
    if (!connection || !connection->isEnabled() || !owner || !owner->isRunning())
        raise("No active and enabled video connection");
    auto camera = connection->device();
    auto format = camera->activeFormat();

    auto request = std::make_shared<PhotoRequest>(settings, std::move(delegate));
    request->codec = settings.processedCodec();
    request->rawFormat = settings.rawPhotoPixelFormatType();
    if (!request->codec && !request->rawFormat)
        raise("The settings ask for no photo");
    if (request->codec) {
        auto codecs = output.availablePhotoCodecTypes();
        if (std::find(codecs.begin(), codecs.end(), *request->codec) == codecs.end())
            raise("Unsupported photo codec " + photoCodecName(*request->codec) + " - use availablePhotoCodecTypes");
    }
    if (request->rawFormat) {
        auto raws = output.availableRawPhotoPixelFormatTypes();
        if (std::find(raws.begin(), raws.end(), request->rawFormat) == raws.end())
            raise("Unsupported RAW pixel format " + fourCCString(request->rawFormat)
                  + " - use availableRawPhotoPixelFormatTypes");
    }
    auto flashModes = output.supportedFlashModes();
    if (std::find(flashModes.begin(), flashModes.end(), settings.flashMode()) == flashModes.end())
        raise("Unsupported flash mode - use supportedFlashModes");
    if (settings.livePhotoMovieFileURL() && !output.isLivePhotoCaptureEnabled())
        raise("livePhotoMovieFileURL may only be set when livePhotoCaptureEnabled is YES");
    if (settings.livePhotoMovieFileURL() && !request->codec)
        raise("A live photo needs a processed photo");
    if (settings.isDepthDataDeliveryEnabled() && !output.isDepthDataDeliveryEnabled())
        raise("depthDataDeliveryEnabled may only be set when the photo output's depthDataDeliveryEnabled is YES");
    if (settings.isPortraitEffectsMatteDeliveryEnabled() && !output.isPortraitEffectsMatteDeliveryEnabled())
        raise("portraitEffectsMatteDeliveryEnabled may only be set when the photo output's is YES");
    if (settings.photoQualityPrioritization() > output.maxPhotoQualityPrioritization())
        raise("photoQualityPrioritization may not exceed the photo output's maxPhotoQualityPrioritization");

    // Dimensions: the settings' own, else the output's, else the format's first; never above the output's.
    const std::vector<Dimensions> supported =
        format ? format->supportedMaxPhotoDimensions() : std::vector<Dimensions>{};
    const Dimensions outputMaximum = output.maxPhotoDimensions();
    Dimensions dimensions = settings.maxPhotoDimensions();
    if (!dimensions.isZero()) {
        // The size must be listed by the format, and its pixel count must not exceed that of the
        // output's maximum. The counts are compared in 64 bits so that neither product overflows
        // int.
        if (!contains(supported, dimensions))
            raise("maxPhotoDimensions must be one of the active format's supportedMaxPhotoDimensions");
        if (!outputMaximum.isZero()
            && int64_t(dimensions.width) * dimensions.height > int64_t(outputMaximum.width) * outputMaximum.height)
            raise("settings.maxPhotoDimensions may not exceed the photo output's maxPhotoDimensions");
    } else if (!outputMaximum.isZero() && contains(supported, outputMaximum)) {
        dimensions = outputMaximum;
    } else if (!supported.empty()) {
        dimensions = supported.front();
    } else {
        raise("The camera's active format takes no photos");
    }

    {
        std::lock_guard lock(m_mutex);
        // A settings uniqueID is accepted only once by this PhotoCapture, because entries are only
        // ever added to the set.
        if (!m_usedSettings.insert(settings.uniqueID()).second)
            raise("Settings may not be re-used: make a new settings object with photoSettingsFromPhotoSettings");
        // The simulated error belongs to this capture alone; the exchange leaves none for the next
        // one.
        request->error = std::exchange(m_nextError, std::nullopt);
    }

    const CaptureDevice::Exposure exposure = camera->currentExposure();
    // In Auto mode the flash fires when the current ISO is at least three quarters of the format's
    // maximum: with a maxISO of 2000, that means ISO 1500 or more. A camera without a flash never
    // fires, whatever the mode.
    const bool flash = camera->hasFlash()
        && (settings.flashMode() == FlashMode::On
            || (settings.flashMode() == FlashMode::Auto && exposure.ISO >= 0.75f * format->maxISO()));
    ResolvedPhotoSettings& resolved = request->resolved;
    resolved.uniqueID = settings.uniqueID();
    resolved.photoDimensions = request->codec ? dimensions : Dimensions{};
    resolved.rawPhotoDimensions = request->rawFormat ? dimensions : Dimensions{};
    resolved.isFlashEnabled = flash;
    resolved.isStillImageStabilizationEnabled = settings.isAutoStillImageStabilizationEnabled() && !flash;
    // Two photos are expected only when both a processed and a RAW photo are asked for.
    resolved.expectedPhotoCount = (request->codec && request->rawFormat) ? 2 : 1;
    if (settings.livePhotoMovieFileURL())
        resolved.livePhotoMovieDimensions = scaledToLongSide(format->dimensions(), livePhotoMovieLongSide);
    request->depth = settings.isDepthDataDeliveryEnabled();
    request->matte = settings.isPortraitEffectsMatteDeliveryEnabled();
    if (request->depth)
        request->depthDimensions = format->supportedDepthDataFormats().back()->dimensions();
    if (request->matte)
        resolved.portraitEffectsMatteDimensions = {dimensions.width / 2, dimensions.height / 2};

    const PhoneModel model = CaptureHardware::current().model();
    const double frameSeconds = std::max(0.0, camera->activeVideoMinFrameDuration().seconds());
    // Both resolved sizes equal `dimensions` when they are set, so the pool and the pipeline
    // places are sized by the photo's dimensions.
    const Dimensions pictureSize = request->codec ? resolved.photoDimensions : resolved.rawPhotoDimensions;
    request->picturePool = m_parts.picturePool(pictureSize);
    request->frame = {0, owner->frameCount(), camera->position(), exposure, true};
    // The flash doubles only the frame's brightness; still.exposureSeconds and still.ISO keep the
    // exposure without flash.
    if (flash)
        request->frame.exposure.brightness *= 2;
    StillDescription& still = request->still;
    still.orientation = connection->frameOrientation();
    still.model = model.marketingName;
    const CameraDescription& lens = camera->description();
    char lensModel[128];
    // snprintf truncates the text to 127 characters and always ends it with a terminator.
    std::snprintf(lensModel, sizeof lensModel, "%s %s camera %.2fmm f/%.2f", model.marketingName.c_str(),
                  camera->position() == DevicePosition::Front ? "front" : "back", double(lens.focalLength),
                  double(lens.fNumber));
    still.lensModel = lensModel;
    still.fNumber = lens.fNumber;
    still.focalLength = lens.focalLength;
    still.exposureSeconds = exposure.exposureSeconds;
    still.ISO = exposure.ISO;
    still.exposureBias = camera->exposureTargetBias();
    still.flashFired = flash;
    still.gains = exposure.gains;
    request->contentIdentifier = newUUIDString();

    // The output holds this and the delivery: while it lives, so do they.
    std::weak_ptr<CaptureOutput> weak = output.shared_from_this();
    // A large photo takes more of the pipeline's places, so that no more of its pictures are taken at once than the
    // output's pool holds.
    m_parts.pipeline.submit(
        PhotoOutput::pipelinePlaces(pictureSize),
        [this, weak, request, frameSeconds] {
            // Each photo is its own sensor frame: photos asked for faster than the frame rate take the next ones.
            const double now = dispatch::RunLoop::main().now();
            // Photo frames are kept at least one minimum frame duration apart. With 1/30 s frames,
            // photos whose stage runs at 10.000 and 10.010 get the times 10.000 and about 10.033.
            if (auto alive = weak.lock()) {
                std::lock_guard lock(m_mutex);
                request->runLoopTime = std::max(now, m_lastPhotoFrameTime + frameSeconds);
                m_lastPhotoFrameTime = request->runLoopTime;
            } else {
                // With the output gone there is no frame chain to advance, so the photo takes the
                // current time.
                request->runLoopTime = now;
            }
            request->frame.time = request->runLoopTime;
            // The wall-clock capture time is moved by the same delay as the run-loop time, so a
            // photo pushed to a later frame carries that later time.
            request->still.captureTime = secondsSince1970() + (request->runLoopTime - now);
            return request->runLoopTime;
        },
        [this, weak, request] {
            // The captured and deliver stages do nothing once the output is gone. The process
            // stage still runs, because it uses only the request it keeps alive.
            if (auto alive = weak.lock())
                m_parts.delivery.captured(*request);
        },
        [request] { PhotoDelivery::process(*request); },
        [this, weak, request] {
            if (auto alive = weak.lock())
                m_parts.delivery.deliver(request);
        });
}

void PhotoCapture::simulateNextCaptureError(Error error)
{
    std::lock_guard lock(m_mutex);
    // The error is kept until the next capturePhoto takes it; a second call before then replaces
    // the first.
    m_nextError = std::move(error);
}

}
