#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/capture/PhotoCapture.h"
#include "platform/av/capture/PhotoCaptureDelegate.h"
#include "platform/av/capture/PhotoDelivery.h"
#include "platform/av/capture/PhotoSettings.h"
#include "platform/foundation/Result.h"

namespace dispatch {
class SerialQueue;
}

namespace av {

class PhotoPipeline;
class PixelBufferPool;

class CaptureDevice;

// Takes still photos of the session's camera. What it supports follows the simulated phone and the camera's
// active format; switching on something unsupported, or asking capturePhoto for it, throws PlatformException
// as the platform raises.
//
// A request is answered on the output's own serial callback queue, in the platform's order (see
// PhotoCaptureDelegate). The photo is the synthetic scene at the sensor's next frame not taken by an earlier
// photo once a buffer is free for it (on the real clock the capture waits for that frame; at the camera's frame
// rate), at the resolved dimensions: JPEG or HEIC with EXIF and the connection's orientation, DNG for RAW (the
// sensor's Bayer mosaic, Bayer RAW and ProRAW alike), depth and matte when asked for. The photos in flight hold
// at most about picturesMemory bytes of sensor pictures: a 12 MP burst keeps several going, a 48 MP photo (nearly
// 200 MB a picture) goes alone. A live photo's movie covers 1.5 s either side of the
// photo; it is written once the run loop's clock has passed the photo by 1.5 s, as the platform finishes it after
// recording the rest.
class PhotoOutput : public CaptureOutput {
public:
    static std::shared_ptr<PhotoOutput> create();
    ~PhotoOutput() override;

    std::vector<PhotoCodec> availablePhotoCodecTypes() const;
    std::vector<uint32_t> availableRawPhotoPixelFormatTypes() const;
    static bool isBayerRAWPixelFormat(uint32_t format) { return format == pixelformat::Bayer14RGGB; }
    static bool isAppleProRAWPixelFormat(uint32_t format) { return format == pixelformat::AppleProRAW; }
    std::vector<FlashMode> supportedFlashModes() const;

    bool isAppleProRAWSupported() const;
    bool isAppleProRAWEnabled() const;
    void setAppleProRAWEnabled(bool enabled);
    bool isLivePhotoCaptureSupported() const;
    bool isLivePhotoCaptureEnabled() const;
    void setLivePhotoCaptureEnabled(bool enabled);
    bool isDepthDataDeliverySupported() const;
    bool isDepthDataDeliveryEnabled() const;
    void setDepthDataDeliveryEnabled(bool enabled);
    bool isPortraitEffectsMatteDeliverySupported() const;
    bool isPortraitEffectsMatteDeliveryEnabled() const;
    void setPortraitEffectsMatteDeliveryEnabled(bool enabled);
    bool isZeroShutterLagSupported() const;
    bool isZeroShutterLagEnabled() const;
    void setZeroShutterLagEnabled(bool enabled);
    bool isResponsiveCaptureSupported() const;
    bool isResponsiveCaptureEnabled() const;
    void setResponsiveCaptureEnabled(bool enabled);
    // Needs responsive capture.
    bool isFastCapturePrioritizationSupported() const;
    bool isFastCapturePrioritizationEnabled() const;
    void setFastCapturePrioritizationEnabled(bool enabled);
    bool isStillImageStabilizationSupported() const;
    bool isVirtualDeviceFusionSupported() const;
    QualityPrioritization maxPhotoQualityPrioritization() const;
    void setMaxPhotoQualityPrioritization(QualityPrioritization quality);

    // The largest photos a request may ask for; one of the camera's active format's photo dimensions.
    Dimensions maxPhotoDimensions() const;
    void setMaxPhotoDimensions(Dimensions dimensions);

    // The delegate is not retained, as the platform's photo output does not retain it.
    void capturePhoto(const PhotoSettings& settings, std::weak_ptr<PhotoCaptureDelegate> delegate)
    {
        m_capture.capturePhoto(settings, std::move(delegate));
    }

    VideoOrientation defaultVideoOrientation() const override { return VideoOrientation::Portrait; }
    bool acceptsMediaType(MediaType) const override { return true; }

    // The sensor pictures' memory the photos in flight may hold: room for five 12 MP pictures, or for one at 48 MP.
    static constexpr size_t picturesMemory = size_t(256) << 20;
    // The places of the photo pipeline a photo of `size` takes: as many as keep the pictures of the photos in
    // flight within picturesMemory (all of them at most). Of the machine's pipeline, or of one of `places`.
    static int pipelinePlaces(Dimensions size);
    static int pipelinePlaces(Dimensions size, int places);
    // How many photos of `size` may be between capture and hand-back at once, each in a sensor picture of its own:
    // at least one.
    static int picturesInFlight(Dimensions size);
    static int picturesInFlight(Dimensions size, int places);

    // Simulation: the next request fails with this error: its photo has no data, and its movie and its
    // finish carry the error.
    void simulateNextCaptureError(Error error) { m_capture.simulateNextCaptureError(std::move(error)); }
    // Simulation: the picture buffers the sensor has allocated for photos (they come from a pool per photo
    // size and are reused, so a run of photos of one size allocates only as many as it has in flight, at most
    // picturesInFlight).
    size_t pictureBufferAllocations() const;
    // Simulation: the photo buffers for the size last set with setMaxPhotoDimensions are made, their memory
    // touched (done off the caller's thread, so that the first photos of a burst do not pay for it), and no pool
    // of an earlier size is still being filled.
    bool picturePoolPrepared() const;

private:
    PhotoOutput();
    std::shared_ptr<CaptureDevice> device() const;
    // The pool of sensor pictures of `size`, made anew when the size changes.
    std::shared_ptr<PixelBufferPool> picturePoolLocked(Dimensions size);

    mutable std::mutex m_mutex;   // guards everything below
    bool m_proRAW = false;
    bool m_livePhoto = false;
    bool m_depth = false;
    bool m_matte = false;
    bool m_zeroShutterLag = false;
    bool m_responsive = false;
    bool m_fastCapture = false;
    QualityPrioritization m_maxQuality = QualityPrioritization::Balanced;
    Dimensions m_maxDimensions;
    std::shared_ptr<PixelBufferPool> m_picturePool;
    // Every picture pool's allocations, also those a replaced pool still makes.
    std::shared_ptr<std::atomic<size_t>> m_pictureAllocations = std::make_shared<std::atomic<size_t>>(0);
    size_t m_preparedCount = 0;   // buffers setMaxPhotoDimensions has the pool make ahead
    size_t m_poolsFilling = 0;    // pools setMaxPhotoDimensions has had filled that are still being filled
    std::shared_ptr<dispatch::SerialQueue> m_callbackQueue;
    std::shared_ptr<PhotoPipeline> m_pipeline;
    PhotoDelivery m_delivery{*this, m_callbackQueue};
    PhotoCapture m_capture{{*this, *m_pipeline, m_delivery, [this](Dimensions size) {
                                std::lock_guard lock(m_mutex);
                                return picturePoolLocked(size);
                            }}};
};

}
