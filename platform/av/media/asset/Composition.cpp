/*
 * Builds composition tracks as ordered lists of segments taken from other movies' tracks. Each
 * insertion checks the source track and range, then appends one segment at the track's current
 * end, so segments never overlap or leave gaps. A track's end and the composition's duration are
 * derived from the last segments.
 */
#include "platform/av/media/asset/Composition.h"

#include <algorithm>

namespace av {

MediaTime MutableCompositionTrack::end() const
{
    // An empty track ends at zero, which is where its first insertion must go.
    if (m_segments.empty())
        return MediaTime::zero();
    const Segment& last = m_segments.back();
    return last.targetStart + last.sourceRange.duration;
}

Result<void> MutableCompositionTrack::insertTimeRange(const MediaTimeRange& range, const AssetTrack& track,
                                                      const MediaTime& time)
{
    if (track.mediaType() != m_mediaType)
        return makeError("a track of another media type cannot be inserted");
    auto asset = track.asset();
    if (!asset)
        return makeError("the track's movie is gone");
    if (!range.isValid() || !range.duration.isNumeric() || range.isEmpty())
        return makeError("the time range to insert is empty or not numeric");
    MediaTimeRange available = track.timeRange();
    if (range.start < available.start || range.end() > available.end())
        return makeError("the time range lies outside the track");
    // An invalid time means the current end. Any other time must equal it exactly, so stretches
    // can only be appended.
    MediaTime at = time.isValid() ? time : end();
    if (at != end())
        return makeError("stretches can be added only at the end of a composition track");
    // The first segment alone fixes the track's natural size and transform; later ones leave them
    // as they are.
    if (m_segments.empty()) {
        m_naturalSize = track.naturalSize();
        m_preferredTransform = track.preferredTransform();
    }
    m_segments.push_back({std::move(asset), track.streamIndex(), range, at});
    return {};
}

std::shared_ptr<MutableCompositionTrack> MutableComposition::addMutableTrack(MediaType mediaType, int preferredTrackID)
{
    auto used = [this](int id) {
        return std::any_of(m_tracks.begin(), m_tracks.end(),
                           [id](const auto& track) { return track->trackID() == id; });
    };
    int id = preferredTrackID;
    // Falls back to the lowest free ID from 1: with IDs 1, 2 and 4 taken, a preferred 2 or 0 gives
    // 3.
    if (id <= 0 || used(id)) {
        id = 1;
        while (used(id))
            ++id;
    }
    m_tracks.push_back(std::make_shared<MutableCompositionTrack>(id, mediaType));
    return m_tracks.back();
}

std::vector<std::shared_ptr<MutableCompositionTrack>> MutableComposition::tracksWithMediaType(MediaType mediaType) const
{
    std::vector<std::shared_ptr<MutableCompositionTrack>> result;
    for (const auto& track : m_tracks) {
        if (track->mediaType() == mediaType)
            result.push_back(track);
    }
    return result;
}

MediaTime MutableComposition::duration() const
{
    MediaTime duration = MediaTime::zero();
    for (const auto& track : m_tracks)
        duration = MediaTime::maximum(duration, track->end());
    return duration;
}

}
