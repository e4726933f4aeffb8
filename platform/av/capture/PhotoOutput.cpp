/*
 * Answers what the session's camera and the simulated phone support, keeps the output's switches
 * under one mutex, and sizes the sensor picture pool for photos. Each feature setter logs and
 * throws when asked to turn on something unsupported, while turning a feature off always succeeds
 * and clears the switch that depends on it. setMaxPhotoDimensions makes the pool for the new size
 * and fills it in the background; the capture side reaches the same pool through
 * picturePoolLocked. How many pictures a pool holds follows from picturesMemory and the pipeline's
 * places.
 */
#include "platform/av/capture/PhotoOutput.h"

#include <algorithm>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/PhotoPipeline.h"
#include "platform/av/capture/PhotoRequest.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/media/codec/PixelBufferPool.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace photooutput {

[[noreturn]] void raise(const std::string& reason)
{
    zlog::error("photo output: ", reason);
    throw PlatformException(InvalidArgumentException, reason);
}

bool contains(const std::vector<Dimensions>& list, Dimensions d)
{
    return std::find(list.begin(), list.end(), d) != list.end();
}

}

using photooutput::contains;
using photooutput::raise;

// The constructor is private, so make_shared cannot reach it; shared ownership is needed because
// the output hands out weak and shared pointers to itself.
std::shared_ptr<PhotoOutput> PhotoOutput::create() { return std::shared_ptr<PhotoOutput>(new PhotoOutput()); }

// The pipeline is given the callback queue, which is declared and so built before it; the delivery
// and capture members, declared later, use both.
PhotoOutput::PhotoOutput()
    : m_callbackQueue(dispatch::SerialQueue::create("com.zentrix.av.photo-output")),
      m_pipeline(PhotoPipeline::create(m_callbackQueue, PhotoPipeline::defaultMaxInFlight()))
{
}

PhotoOutput::~PhotoOutput() = default;

std::shared_ptr<CaptureDevice> PhotoOutput::device() const
{
    // With no video connection there is no camera, and every query below then answers no or an
    // empty list.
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
    // ProRAW is offered only while switched on, not merely when supported.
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
    // Depth off also turns the matte off, since matte support needs depth delivery enabled.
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
    // The check runs before m_mutex is taken, since the query locks it itself through
    // isDepthDataDeliveryEnabled.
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
    // Responsive capture off clears fast capture, whose support needs it enabled.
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
    // Without a camera format any size passes; a zero size always passes.
    if (format && !dimensions.isZero() && !contains(format->supportedMaxPhotoDimensions(), dimensions))
        raise("maxPhotoDimensions must be one of the active format's supportedMaxPhotoDimensions");
    std::shared_ptr<PixelBufferPool> pool;
    {
        std::lock_guard lock(m_mutex);
        m_maxDimensions = dimensions;
        // A zero size is stored and nothing is prepared; the current pool stays.
        if (dimensions.isZero())
            return;
        // The pool and the count to make ahead are set under the lock, and m_poolsFilling counts
        // the fill started below so picturePoolPrepared answers false until it ends.
        pool = picturePoolLocked(dimensions);
        m_preparedCount = size_t(picturesInFlight(dimensions));
        ++m_poolsFilling;
    }
    // The sensor's photo buffers are set up with the size, ahead of the first photo; a size changed again
    // meanwhile stops the filling, so quick changes never hold several pools' worth of full-size buffers.
    auto weak = weak_from_this();
    std::weak_ptr<PixelBufferPool> weakPool = pool;
    // Only a weak pointer goes to the task: if another size replaces m_picturePool meanwhile, the
    // old pool can be freed and the task finds nothing to fill.
    pool.reset();
    const size_t count = size_t(picturesInFlight(dimensions));
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, weakPool, count] {
        if (auto pool = weakPool.lock())
            pool->prepare(count, [&] {
                auto self = std::static_pointer_cast<PhotoOutput>(weak.lock());
                if (!self)
                    return false;
                std::lock_guard lock(self->m_mutex);
                return self->m_picturePool == pool;
            });
        // The filling count drops even when the pool was already gone, so it returns to zero after
        // every task.
        if (auto self = std::static_pointer_cast<PhotoOutput>(weak.lock())) {
            std::lock_guard lock(self->m_mutex);
            --self->m_poolsFilling;
        }
    });
}

std::shared_ptr<PixelBufferPool> PhotoOutput::picturePoolLocked(Dimensions size)
{
    // A pool is reused while the size matches; a new one shares m_pictureAllocations, so the count
    // covers replaced pools too. Callers hold m_mutex.
    if (!m_picturePool || m_picturePool->width() != size.width || m_picturePool->height() != size.height)
        m_picturePool = PixelBufferPool::create(size.width, size.height, PixelFormat::BGRA32,
                                                size_t(picturesInFlight(size)), m_pictureAllocations);
    return m_picturePool;
}

int PhotoOutput::pipelinePlaces(Dimensions size) { return pipelinePlaces(size, PhotoPipeline::defaultMaxInFlight()); }

int PhotoOutput::pipelinePlaces(Dimensions size, int places)
{
    // Zero or negative sizes and place counts are taken as 1, so no division sees zero.
    const size_t all = size_t(std::max(1, places));
    const size_t pictureBytes = size_t(std::max(1, size.width)) * size_t(std::max(1, size.height)) * 4;
    // With 10 places, a 4032x3024 picture is 48,771,072 bytes and 5 fit in picturesMemory, so a
    // photo takes 2 places; at 8064x6048 a picture is 195,084,288 bytes, 1 fits, and a photo takes
    // all 10.
    const size_t fitting = std::clamp<size_t>(picturesMemory / pictureBytes, 1, all);
    // Rounded up, so the places a photo takes never let more pictures be in flight than fit.
    return int((all + fitting - 1) / fitting);
}

int PhotoOutput::picturesInFlight(Dimensions size)
{
    return picturesInFlight(size, PhotoPipeline::defaultMaxInFlight());
}

int PhotoOutput::picturesInFlight(Dimensions size, int places)
{
    // Rounded down: 10 / 2 gives 5 photos in flight at 12 MP and 10 / 10 gives 1 at 48 MP; with 8
    // places and 5 fitting, a photo takes 2 places and 8 / 2 gives 4.
    return std::max(1, places) / pipelinePlaces(size, places);
}

bool PhotoOutput::picturePoolPrepared() const
{
    std::lock_guard lock(m_mutex);
    // Prepared needs a pool, no pending fill, and at least the buffers asked for ahead made, free
    // or in use.
    return m_picturePool && m_poolsFilling == 0
        && m_picturePool->freeCount() + m_picturePool->inUseCount() >= m_preparedCount;
}

size_t PhotoOutput::pictureBufferAllocations() const
{
    std::lock_guard lock(m_mutex);
    // Read through the shared counter that every pool made by picturePoolLocked was given.
    return *m_pictureAllocations;
}

}
