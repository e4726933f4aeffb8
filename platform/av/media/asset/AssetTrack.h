#pragma once
#include "platform/av/media/codec/MediaType.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"

#include <memory>
#include <string>

namespace av {

class Asset;

// One track of a movie as the file describes it. A track keeps a weak link to its asset.
class AssetTrack {
public:
    struct Description {
        int trackID = 0;
        int streamIndex = -1;
        MediaType mediaType = MediaType::Video;
        std::string codecName;
        bool decodable = false;
        Size naturalSize;
        AffineTransform preferredTransform;
        float nominalFrameRate = 0;
        int32_t naturalTimeScale = 0;
        MediaTimeRange timeRange = MediaTimeRange::zero();
        double sampleRate = 0;
        int channelCount = 0;
    };

    AssetTrack(Description description, std::weak_ptr<Asset> asset)
        : m_description(std::move(description)), m_asset(std::move(asset))
    {
    }

    std::shared_ptr<Asset> asset() const { return m_asset.lock(); }

    int trackID() const { return m_description.trackID; }
    MediaType mediaType() const { return m_description.mediaType; }
    // "h264", "mjpeg", "aac", "pcm_s16le", ...
    const std::string& codecName() const { return m_description.codecName; }
    // A decoder exists for the track's format.
    bool isPlayable() const { return m_description.decodable; }
    // Pixel size of the stored frames (video).
    Size naturalSize() const { return m_description.naturalSize; }
    // The display matrix of the track (identity when the file has none).
    AffineTransform preferredTransform() const { return m_description.preferredTransform; }
    float nominalFrameRate() const { return m_description.nominalFrameRate; }
    int32_t naturalTimeScale() const { return m_description.naturalTimeScale; }
    MediaTimeRange timeRange() const { return m_description.timeRange; }
    double sampleRate() const { return m_description.sampleRate; }
    int channelCount() const { return m_description.channelCount; }

    // FFmpeg's index of the track in the file (internal to the media objects).
    int streamIndex() const { return m_description.streamIndex; }

private:
    Description m_description;
    std::weak_ptr<Asset> m_asset;
};

}
