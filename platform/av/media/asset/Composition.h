#pragma once
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <vector>

namespace av {

// A track of a composition: stretches of other movies' tracks, one after another, used as they are stored.
class MutableCompositionTrack {
public:
    struct Segment {
        std::shared_ptr<Asset> asset;   // kept alive while the composition is
        int streamIndex = -1;
        MediaTimeRange sourceRange;   // in the source track
        MediaTime targetStart;        // on the composition's timeline
    };

    MutableCompositionTrack(int trackID, MediaType mediaType) : m_trackID(trackID), m_mediaType(mediaType) {}

    int trackID() const { return m_trackID; }
    MediaType mediaType() const { return m_mediaType; }
    const std::vector<Segment>& segments() const { return m_segments; }
    // From zero to the end of the last segment.
    MediaTimeRange timeRange() const { return {MediaTime::zero(), end()}; }
    MediaTime end() const;
    Size naturalSize() const { return m_naturalSize; }
    // The first inserted track's transform unless set.
    AffineTransform preferredTransform() const { return m_preferredTransform; }
    void setPreferredTransform(const AffineTransform& transform) { m_preferredTransform = transform; }

    // Appends `range` of `track` at `time`, which must be the track's current end (invalid means the end).
    Result<void> insertTimeRange(const MediaTimeRange& range, const AssetTrack& track, const MediaTime& time);

private:
    int m_trackID;
    MediaType m_mediaType;
    Size m_naturalSize;
    AffineTransform m_preferredTransform;
    std::vector<Segment> m_segments;
};

// Tracks built from stretches of other movies, for a pass-through export.
class MutableComposition {
public:
    static std::shared_ptr<MutableComposition> create() { return std::make_shared<MutableComposition>(); }

    // A new empty track; a preferred ID of 0 or one already used gives the next free ID.
    std::shared_ptr<MutableCompositionTrack> addMutableTrack(MediaType mediaType, int preferredTrackID = 0);
    const std::vector<std::shared_ptr<MutableCompositionTrack>>& tracks() const { return m_tracks; }
    std::vector<std::shared_ptr<MutableCompositionTrack>> tracksWithMediaType(MediaType mediaType) const;
    MediaTime duration() const;

private:
    std::vector<std::shared_ptr<MutableCompositionTrack>> m_tracks;
};

}
