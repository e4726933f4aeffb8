#include "platform/av/capture/PhotoOutput.h"

#include "platform/av/capture/PhotoPipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureHardware.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/StillPhotoEncoder.h"
#include "platform/av/media/LivePhotoMovieWriter.h"
#include "platform/av/media/PixelBufferPool.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"
#include "platform/foundation/UUID.h"

namespace av {

namespace {

[[noreturn]] void raise(const std::string& reason)
{
    zlog::error("photo output: ", reason);
    throw PlatformException(InvalidArgumentException, reason);
}

bool contains(const std::vector<Dimensions>& list, Dimensions d)
{
    return std::find(list.begin(), list.end(), d) != list.end();
}

// Live-photo movies are at most this long on their longer side.
constexpr int liveMovieLongSide = 1440;

Dimensions scaledToLongSide(Dimensions d, int longSide)
{
    double scale = std::min(1.0, double(longSide) / std::max(d.width, d.height));
    // H.264 wants even sides.
    return {std::max(2, int(d.width * scale) & ~1), std::max(2, int(d.height * scale) & ~1)};
}

double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}

struct PhotoOutput::Request {
    Request(PhotoSettings s, std::weak_ptr<PhotoCaptureDelegate> d) : settings(std::move(s)), delegate(std::move(d)) {}
    PhotoSettings settings;
    std::weak_ptr<PhotoCaptureDelegate> delegate;
    ResolvedPhotoSettings resolved;
    std::optional<Error> error;
    SceneFrame frame;
    StillDescription still;
    std::optional<PhotoCodec> codec;
    uint32_t rawFormat = 0;
    bool depth = false;
    bool matte = false;
    Dimensions depthDimensions;
    double runLoopTime = 0;
    std::string contentIdentifier;
    std::shared_ptr<PixelBufferPool> picturePool;
    // Made by the pipeline's worker, handed back in order.
    std::vector<CapturePhoto> photos;
    std::optional<Error> failure;
};

std::shared_ptr<PhotoOutput> PhotoOutput::create() { return std::shared_ptr<PhotoOutput>(new PhotoOutput()); }

PhotoOutput::PhotoOutput()
    : m_callbackQueue(dispatch::SerialQueue::create("com.zentrix.av.photo-output")),
      m_pipeline(PhotoPipeline::create(m_callbackQueue, PhotoPipeline::defaultMaxInFlight()))
{
}

PhotoOutput::~PhotoOutput() = default;

std::shared_ptr<CaptureDevice> PhotoOutput::device() const
{
    auto connection = connectionWithMediaType(MediaType::Video);
    return connection ? connection->device() : nullptr;
}

// What the phone and its camera support ------------------------------------------------------------------

std::vector<PhotoCodec> PhotoOutput::availablePhotoCodecTypes() const
{
    if (!device())
        return {};
    if (CaptureHardware::current().model().photo.hevc)
        return {PhotoCodec::HEVC, PhotoCodec::JPEG};
    return {PhotoCodec::JPEG};
}

std::vector<uint32_t> PhotoOutput::availableRawPhotoPixelFormatTypes() const
{
    auto camera = device();
    if (!camera)
        return {};
    std::vector<uint32_t> formats;
    if (isAppleProRAWEnabled())
        formats.push_back(pixelformat::AppleProRAW);
    // Bayer RAW comes from one physical camera, not a virtual one.
    if (CaptureHardware::current().model().photo.bayerRAW && !camera->isVirtualDevice())
        formats.push_back(pixelformat::Bayer14RGGB);
    return formats;
}

std::vector<FlashMode> PhotoOutput::supportedFlashModes() const
{
    auto camera = device();
    if (camera && camera->hasFlash())
        return {FlashMode::Off, FlashMode::On, FlashMode::Auto};
    return {FlashMode::Off};
}

bool PhotoOutput::isAppleProRAWSupported() const
{
    auto camera = device();
    return camera && camera->position() == DevicePosition::Back && CaptureHardware::current().model().photo.appleProRAW;
}

bool PhotoOutput::isAppleProRAWEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_proRAW;
}

void PhotoOutput::setAppleProRAWEnabled(bool enabled)
{
    if (enabled && !isAppleProRAWSupported())
        raise("Apple ProRAW is not supported - use isAppleProRAWSupported");
    std::lock_guard lock(m_mutex);
    m_proRAW = enabled;
}

bool PhotoOutput::isLivePhotoCaptureSupported() const
{
    return device() && CaptureHardware::current().model().photo.livePhoto;
}

bool PhotoOutput::isLivePhotoCaptureEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_livePhoto;
}

void PhotoOutput::setLivePhotoCaptureEnabled(bool enabled)
{
    if (enabled && !isLivePhotoCaptureSupported())
        raise("Live photo capture is not supported - use isLivePhotoCaptureSupported");
    std::lock_guard lock(m_mutex);
    m_livePhoto = enabled;
}

bool PhotoOutput::isDepthDataDeliverySupported() const
{
    auto camera = device();
    auto format = camera ? camera->activeFormat() : nullptr;
    return format && !format->supportedDepthDataFormats().empty();
}

bool PhotoOutput::isDepthDataDeliveryEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_depth;
}

void PhotoOutput::setDepthDataDeliveryEnabled(bool enabled)
{
    if (enabled && !isDepthDataDeliverySupported())
        raise("Depth data delivery is not supported - use isDepthDataDeliverySupported");
    std::lock_guard lock(m_mutex);
    m_depth = enabled;
    if (!enabled)
        m_matte = false;
}

bool PhotoOutput::isPortraitEffectsMatteDeliverySupported() const
{
    auto camera = device();
    auto format = camera ? camera->activeFormat() : nullptr;
    // The matte is made from the depth, so depth delivery comes first.
    return format && format->isPortraitEffectsMatteStillImageDeliverySupported() && isDepthDataDeliveryEnabled();
}

bool PhotoOutput::isPortraitEffectsMatteDeliveryEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_matte;
}

void PhotoOutput::setPortraitEffectsMatteDeliveryEnabled(bool enabled)
{
    if (enabled && !isPortraitEffectsMatteDeliverySupported())
        raise("Portrait effects matte delivery is not supported - use isPortraitEffectsMatteDeliverySupported");
    std::lock_guard lock(m_mutex);
    m_matte = enabled;
}

bool PhotoOutput::isZeroShutterLagSupported() const
{
    return device() && CaptureHardware::current().model().photo.zeroShutterLag;
}

bool PhotoOutput::isZeroShutterLagEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_zeroShutterLag;
}

void PhotoOutput::setZeroShutterLagEnabled(bool enabled)
{
    if (enabled && !isZeroShutterLagSupported())
        raise("Zero shutter lag is not supported - use isZeroShutterLagSupported");
    std::lock_guard lock(m_mutex);
    m_zeroShutterLag = enabled;
}

bool PhotoOutput::isResponsiveCaptureSupported() const
{
    return device() && CaptureHardware::current().model().photo.responsiveCapture;
}

bool PhotoOutput::isResponsiveCaptureEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_responsive;
}

void PhotoOutput::setResponsiveCaptureEnabled(bool enabled)
{
    if (enabled && !isResponsiveCaptureSupported())
        raise("Responsive capture is not supported - use isResponsiveCaptureSupported");
    std::lock_guard lock(m_mutex);
    m_responsive = enabled;
    if (!enabled)
        m_fastCapture = false;
}

bool PhotoOutput::isFastCapturePrioritizationSupported() const
{
    return isResponsiveCaptureSupported() && isResponsiveCaptureEnabled();
}

bool PhotoOutput::isFastCapturePrioritizationEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_fastCapture;
}

void PhotoOutput::setFastCapturePrioritizationEnabled(bool enabled)
{
    if (enabled && !isFastCapturePrioritizationSupported())
        raise("Fast capture prioritization is not supported - use isFastCapturePrioritizationSupported");
    std::lock_guard lock(m_mutex);
    m_fastCapture = enabled;
}

bool PhotoOutput::isStillImageStabilizationSupported() const { return device() != nullptr; }

bool PhotoOutput::isVirtualDeviceFusionSupported() const
{
    auto camera = device();
    return camera && camera->isVirtualDevice();
}

QualityPrioritization PhotoOutput::maxPhotoQualityPrioritization() const
{
    std::lock_guard lock(m_mutex);
    return m_maxQuality;
}

void PhotoOutput::setMaxPhotoQualityPrioritization(QualityPrioritization quality)
{
    std::lock_guard lock(m_mutex);
    m_maxQuality = quality;
}

Dimensions PhotoOutput::maxPhotoDimensions() const
{
    std::lock_guard lock(m_mutex);
    return m_maxDimensions;
}

void PhotoOutput::setMaxPhotoDimensions(Dimensions dimensions)
{
    auto camera = device();
    auto format = camera ? camera->activeFormat() : nullptr;
    if (format && !dimensions.isZero() && !contains(format->supportedMaxPhotoDimensions(), dimensions))
        raise("maxPhotoDimensions must be one of the active format's supportedMaxPhotoDimensions");
    std::shared_ptr<PixelBufferPool> pool;
    {
        std::lock_guard lock(m_mutex);
        m_maxDimensions = dimensions;
        if (dimensions.isZero())
            return;
        pool = picturePoolLocked(dimensions);
        m_preparedCount = size_t(PhotoPipeline::defaultMaxInFlight());
    }
    // The sensor's photo buffers are set up with the size, ahead of the first photo; a size changed again
    // meanwhile stops the filling, so quick changes never hold several pools' worth of full-size buffers.
    auto weak = weak_from_this();
    std::weak_ptr<PixelBufferPool> weakPool = pool;
    pool.reset();
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, weakPool] {
        auto pool = weakPool.lock();
        if (!pool)
            return;
        pool->prepare(size_t(PhotoPipeline::defaultMaxInFlight()), [&] {
            auto self = std::static_pointer_cast<PhotoOutput>(weak.lock());
            if (!self)
                return false;
            std::lock_guard lock(self->m_mutex);
            return self->m_picturePool == pool;
        });
    });
}

std::shared_ptr<PixelBufferPool> PhotoOutput::picturePoolLocked(Dimensions size)
{
    if (!m_picturePool || m_picturePool->width() != size.width || m_picturePool->height() != size.height) {
        if (m_picturePool)
            m_retiredPoolAllocations += m_picturePool->allocationCount();
        m_picturePool = PixelBufferPool::create(size.width, size.height, PixelFormat::BGRA32,
                                                size_t(PhotoPipeline::defaultMaxInFlight()));
    }
    return m_picturePool;
}

bool PhotoOutput::picturePoolPrepared() const
{
    std::lock_guard lock(m_mutex);
    return m_picturePool && m_picturePool->freeCount() + m_picturePool->inUseCount() >= m_preparedCount;
}

void PhotoOutput::simulateNextCaptureError(Error error)
{
    std::lock_guard lock(m_mutex);
    m_nextError = std::move(error);
}

size_t PhotoOutput::pictureBufferAllocations() const
{
    std::lock_guard lock(m_mutex);
    return m_retiredPoolAllocations + (m_picturePool ? m_picturePool->allocationCount() : 0);
}

// Requests -----------------------------------------------------------------------------------------------

void PhotoOutput::capturePhoto(const PhotoSettings& settings, std::weak_ptr<PhotoCaptureDelegate> delegate)
{
    auto connection = connectionWithMediaType(MediaType::Video);
    auto owner = session();
    if (!connection || !connection->isEnabled() || !owner || !owner->isRunning())
        raise("No active and enabled video connection");
    auto camera = connection->device();
    auto format = camera->activeFormat();

    auto request = std::make_shared<Request>(settings, std::move(delegate));
    request->codec = settings.processedCodec();
    request->rawFormat = settings.rawPhotoPixelFormatType();
    if (!request->codec && !request->rawFormat)
        raise("The settings ask for no photo");
    if (request->codec) {
        auto codecs = availablePhotoCodecTypes();
        if (std::find(codecs.begin(), codecs.end(), *request->codec) == codecs.end())
            raise("Unsupported photo codec " + photoCodecName(*request->codec) + " - use availablePhotoCodecTypes");
    }
    if (request->rawFormat) {
        auto raws = availableRawPhotoPixelFormatTypes();
        if (std::find(raws.begin(), raws.end(), request->rawFormat) == raws.end())
            raise("Unsupported RAW pixel format " + fourCCString(request->rawFormat)
                  + " - use availableRawPhotoPixelFormatTypes");
    }
    auto flashModes = supportedFlashModes();
    if (std::find(flashModes.begin(), flashModes.end(), settings.flashMode()) == flashModes.end())
        raise("Unsupported flash mode - use supportedFlashModes");
    if (settings.livePhotoMovieFileURL() && !isLivePhotoCaptureEnabled())
        raise("livePhotoMovieFileURL may only be set when livePhotoCaptureEnabled is YES");
    if (settings.livePhotoMovieFileURL() && !request->codec)
        raise("A live photo needs a processed photo");
    if (settings.isDepthDataDeliveryEnabled() && !isDepthDataDeliveryEnabled())
        raise("depthDataDeliveryEnabled may only be set when the photo output's depthDataDeliveryEnabled is YES");
    if (settings.isPortraitEffectsMatteDeliveryEnabled() && !isPortraitEffectsMatteDeliveryEnabled())
        raise("portraitEffectsMatteDeliveryEnabled may only be set when the photo output's is YES");
    if (settings.photoQualityPrioritization() > maxPhotoQualityPrioritization())
        raise("photoQualityPrioritization may not exceed the photo output's maxPhotoQualityPrioritization");

    // Dimensions: the settings' own, else the output's, else the format's first; never above the output's.
    const std::vector<Dimensions> supported =
        format ? format->supportedMaxPhotoDimensions() : std::vector<Dimensions>{};
    const Dimensions outputMaximum = maxPhotoDimensions();
    Dimensions dimensions = settings.maxPhotoDimensions();
    if (!dimensions.isZero()) {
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
        if (!m_usedSettings.insert(settings.uniqueID()).second)
            raise("Settings may not be re-used: make a new settings object with photoSettingsFromPhotoSettings");
        request->error = std::exchange(m_nextError, std::nullopt);
    }

    const CaptureDevice::Exposure exposure = camera->currentExposure();
    const bool flash = camera->hasFlash()
        && (settings.flashMode() == FlashMode::On
            || (settings.flashMode() == FlashMode::Auto && exposure.ISO >= 0.75f * format->maxISO()));
    ResolvedPhotoSettings& resolved = request->resolved;
    resolved.uniqueID = settings.uniqueID();
    resolved.photoDimensions = request->codec ? dimensions : Dimensions{};
    resolved.rawPhotoDimensions = request->rawFormat ? dimensions : Dimensions{};
    resolved.isFlashEnabled = flash;
    resolved.isStillImageStabilizationEnabled = settings.isAutoStillImageStabilizationEnabled() && !flash;
    resolved.expectedPhotoCount = (request->codec && request->rawFormat) ? 2 : 1;
    if (settings.livePhotoMovieFileURL())
        resolved.livePhotoMovieDimensions = scaledToLongSide(format->dimensions(), liveMovieLongSide);
    request->depth = settings.isDepthDataDeliveryEnabled();
    request->matte = settings.isPortraitEffectsMatteDeliveryEnabled();
    if (request->depth)
        request->depthDimensions = format->supportedDepthDataFormats().back()->dimensions();
    if (request->matte)
        resolved.portraitEffectsMatteDimensions = {dimensions.width / 2, dimensions.height / 2};

    const PhoneModel model = CaptureHardware::current().model();
    const double frameSeconds = std::max(0.0, camera->activeVideoMinFrameDuration().seconds());
    const Dimensions pictureSize = request->codec ? resolved.photoDimensions : resolved.rawPhotoDimensions;
    {
        std::lock_guard lock(m_mutex);
        request->picturePool = picturePoolLocked(pictureSize);
    }
    request->frame = {0, owner->frameCount(), camera->position(), exposure, true};
    if (flash)
        request->frame.exposure.brightness *= 2;
    StillDescription& still = request->still;
    still.orientation = connection->frameOrientation();
    still.model = model.marketingName;
    const CameraDescription& lens = camera->description();
    char lensModel[128];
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

    std::weak_ptr<PhotoOutput> weak = std::static_pointer_cast<PhotoOutput>(shared_from_this());
    m_pipeline->submit(
        [weak, request, frameSeconds] {
            // Each photo is its own sensor frame: photos asked for faster than the frame rate take the next ones.
            const double now = dispatch::RunLoop::main().now();
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                request->runLoopTime = std::max(now, self->m_lastPhotoFrameTime + frameSeconds);
                self->m_lastPhotoFrameTime = request->runLoopTime;
            } else {
                request->runLoopTime = now;
            }
            request->frame.time = request->runLoopTime;
            request->still.captureTime = secondsSince1970() + (request->runLoopTime - now);
            return request->runLoopTime;
        },
        [weak, request] {
            if (auto self = weak.lock())
                self->captured(*request);
        },
        [request] { process(*request); },
        [weak, request] {
            if (auto self = weak.lock())
                self->deliver(request);
        });
}

void PhotoOutput::tell(const Request& request, const std::function<void(PhotoCaptureDelegate&)>& call)
{
    if (auto delegate = request.delegate.lock())
        call(*delegate);
}

void PhotoOutput::captured(const Request& request)
{
    const ResolvedPhotoSettings& resolved = request.resolved;
    tell(request, [&](PhotoCaptureDelegate& d) { d.captureOutputWillBeginCapture(*this, resolved); });
    tell(request, [&](PhotoCaptureDelegate& d) { d.captureOutputWillCapturePhoto(*this, resolved); });
    tell(request, [&](PhotoCaptureDelegate& d) { d.captureOutputDidCapturePhoto(*this, resolved); });
}

void PhotoOutput::process(Request& request)
{
    const ResolvedPhotoSettings& resolved = request.resolved;
    const MediaTime timestamp = MediaTime::makeWithSeconds(request.runLoopTime, 1000000000);
    auto add = [&](bool raw, std::optional<plist::Data> data, std::optional<Error> error, int count) {
        CapturePhoto::Fields fields;
        fields.fileData = std::move(data);
        fields.isRawPhoto = raw;
        fields.timestamp = timestamp;
        fields.resolvedSettings = resolved;
        fields.photoCount = count;
        Dimensions size = raw ? resolved.rawPhotoDimensions : resolved.photoDimensions;
        if (!error)
            fields.metadata = stillMetadata(request.still, size.width, size.height);
        if (!raw && !error && request.depth) {
            Dimensions d = request.depthDimensions;
            fields.depthData = DepthData{pixelformat::DepthFloat16, d,
                                         CaptureHardware::current().renderSceneDepth(d.width, d.height, request.frame)};
        }
        if (!raw && !error && request.matte) {
            Dimensions d = resolved.portraitEffectsMatteDimensions;
            fields.portraitEffectsMatte =
                PortraitEffectsMatte{d, CaptureHardware::current().renderSceneMatte(d.width, d.height, request.frame)};
        }
        request.photos.emplace_back(std::move(fields));
    };

    if (request.error) {
        add(request.rawFormat != 0, std::nullopt, request.error, 1);
        return;
    }

    auto picture = request.picturePool ? request.picturePool->createPixelBuffer() : nullptr;
    if (!picture) {
        request.failure = makeError("the photo has no picture size");
        add(request.rawFormat != 0, std::nullopt, request.failure, 1);
        return;
    }
    CaptureHardware::current().renderScene(*picture, request.frame);
    int count = 0;
    if (request.rawFormat) {
        auto data = encodeRawPhoto(*picture, request.still, PhotoOutput::isAppleProRAWPixelFormat(request.rawFormat));
        if (!data)
            request.failure = data.error();
        add(true, data ? std::optional(std::move(data.value())) : std::nullopt, request.failure, ++count);
    }
    if (request.codec) {
        auto data = encodeProcessedPhoto(*picture, request.still, *request.codec);
        if (!data)
            request.failure = data.error();
        add(false, data ? std::optional(std::move(data.value())) : std::nullopt,
            data ? std::nullopt : std::optional(data.error()), ++count);
    }
}

void PhotoOutput::deliver(const std::shared_ptr<Request>& request)
{
    const ResolvedPhotoSettings& resolved = request->resolved;
    for (const CapturePhoto& photo : request->photos) {
        const std::optional<Error> error = request->error ? request->error
            : photo.fileDataRepresentation()              ? std::nullopt
                                                          : request->failure;
        tell(*request, [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishProcessingPhoto(*this, photo, error); });
    }
    request->photos.clear();

    if (request->error) {
        if (request->settings.livePhotoMovieFileURL())
            tell(*request, [&](PhotoCaptureDelegate& d) {
                d.captureOutputDidFinishProcessingLivePhotoToMovieFile(
                    *this, *request->settings.livePhotoMovieFileURL(), MediaTime::invalid(), MediaTime::invalid(),
                    resolved, request->error);
            });
        tell(*request,
             [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishCapture(*this, resolved, request->error); });
        return;
    }
    if (request->settings.livePhotoMovieFileURL()) {
        // The platform records the movie on for as long after the photo as before it.
        std::weak_ptr<PhotoOutput> weak = std::static_pointer_cast<PhotoOutput>(shared_from_this());
        m_callbackQueue->at(request->runLoopTime + 1.5, [weak, request] {
            if (auto self = weak.lock())
                self->finishLivePhoto(request);
        });
        return;
    }
    tell(*request,
         [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishCapture(*this, resolved, request->failure); });
}

void PhotoOutput::finishLivePhoto(const std::shared_ptr<Request>& request)
{
    const ResolvedPhotoSettings& resolved = request->resolved;
    const std::filesystem::path path = *request->settings.livePhotoMovieFileURL();
    tell(*request,
         [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishRecordingLivePhotoMovie(*this, path, resolved); });

    LivePhotoMovie movie;
    movie.path = path;
    movie.width = resolved.livePhotoMovieDimensions.width;
    movie.height = resolved.livePhotoMovieDimensions.height;
    movie.drawFrame = [&frame = request->frame, &movie](PixelBuffer& picture, int index) {
        SceneFrame moment = frame;
        moment.time = frame.time - movie.halfLength + double(index) / movie.framesPerSecond;
        moment.frameNumber = frame.frameNumber - int64_t(movie.halfLength * movie.framesPerSecond) + index;
        CaptureHardware::current().renderScene(picture, moment);
    };
    movie.orientation = request->still.orientation;
    movie.contentIdentifier = request->contentIdentifier;
    // The platform records the movie's sound when the session has a microphone input.
    if (const auto microphone = connectionWithMediaType(MediaType::Audio); microphone && microphone->isEnabled()) {
        movie.soundRate = microphoneSampleRate();
        const int64_t first = microphoneSampleAt(request->frame.time - movie.halfLength, movie.soundRate);
        movie.sound = [first, rate = movie.soundRate](int64_t sample, size_t count) {
            return CaptureHardware::current().microphoneSound(first + sample, count, rate);
        };
    }
    auto written = writeLivePhotoMovie(movie);
    std::optional<Error> error;
    MediaTime duration = MediaTime::invalid(), displayTime = MediaTime::invalid();
    if (written) {
        duration = written.value();
        displayTime = MediaTime::makeWithSeconds(movie.halfLength, 600);
    } else {
        error = written.error();
        zlog::warning("photo output: the live-photo movie failed: ", error->message);
    }
    tell(*request, [&](PhotoCaptureDelegate& d) {
        d.captureOutputDidFinishProcessingLivePhotoToMovieFile(*this, path, duration, displayTime, resolved, error);
    });
    tell(*request, [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishCapture(*this, resolved, error); });
}

}
