#pragma once
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/av/media/codec/VideoFrameDecoder.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <mutex>

namespace av {

// Pictures of an asset's first video track at chosen times, as BGRA pixel buffers. With zero tolerances the
// picture is exactly the frame on display at the time; wider tolerances accept the first frame found in the
// window, which saves decoding. Calls may come from any thread, one at a time.
class AssetImageGenerator {
public:
    struct Image {
        std::shared_ptr<PixelBuffer> image;
        MediaTime actualTime;
    };

    static std::shared_ptr<AssetImageGenerator> create(std::shared_ptr<Asset> asset);
    ~AssetImageGenerator();

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    // Both default to positive infinity.
    void setRequestedTimeToleranceBefore(const MediaTime& tolerance) { m_toleranceBefore = tolerance; }
    void setRequestedTimeToleranceAfter(const MediaTime& tolerance) { m_toleranceAfter = tolerance; }
    MediaTime requestedTimeToleranceBefore() const { return m_toleranceBefore; }
    MediaTime requestedTimeToleranceAfter() const { return m_toleranceAfter; }
    // Turn the picture upright by the track's transform (quarter turns and mirrorings).
    void setAppliesPreferredTrackTransform(bool applies) { m_appliesPreferredTrackTransform = applies; }
    bool appliesPreferredTrackTransform() const { return m_appliesPreferredTrackTransform; }
    // The largest picture wanted (after the transform), aspect kept; zero means the track's size.
    void setMaximumSize(Size size) { m_maximumSize = size; }
    Size maximumSize() const { return m_maximumSize; }

    Result<Image> copyImageAtTime(const MediaTime& requestedTime);

private:
    explicit AssetImageGenerator(std::shared_ptr<Asset> asset);

    std::shared_ptr<Asset> m_asset;
    MediaTime m_toleranceBefore = MediaTime::positiveInfinity();
    MediaTime m_toleranceAfter = MediaTime::positiveInfinity();
    bool m_appliesPreferredTrackTransform = false;
    Size m_maximumSize;

    std::mutex m_mutex;   // guards the decoding state below
    std::unique_ptr<VideoFrameDecoder> m_decoder;
    FrameScaler m_scaler;
};

// The picture turned by an axis-aligned transform (quarter turns and mirrorings; others give it unchanged).
std::shared_ptr<PixelBuffer> applyTransform(const PixelBuffer& image, const AffineTransform& transform);

}
