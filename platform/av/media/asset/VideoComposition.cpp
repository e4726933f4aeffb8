/*
 * Keeps each layer's transforms sorted by start time, so a forward scan finds the one in force at
 * a given time. For a given time, it picks the composition instruction that covers that time, or
 * otherwise the latest one that began before it, and asks that instruction's layer for the track.
 */
#include "platform/av/media/asset/VideoComposition.h"

#include "platform/av/media/asset/AssetTrack.h"

#include <algorithm>

namespace av {

VideoCompositionLayerInstruction
VideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(const AssetTrack& track)
{
    VideoCompositionLayerInstruction instruction;
    instruction.m_trackID = track.trackID();
    return instruction;
}

void VideoCompositionLayerInstruction::setTransform(const AffineTransform& transform, const MediaTime& atTime)
{
    // Finds the first entry at or after atTime. An equal time replaces that entry; otherwise
    // inserting before it keeps the order. Example: with entries at 0 s and 2 s, a set at 1 s
    // lands between them.
    auto at =
        std::find_if(m_transforms.begin(), m_transforms.end(), [&](const auto& set) { return set.first >= atTime; });
    if (at != m_transforms.end() && at->first == atTime)
        at->second = transform;
    else
        m_transforms.insert(at, {atTime, transform});
}

AffineTransform VideoCompositionLayerInstruction::transformAtTime(const MediaTime& time) const
{
    // A time before the first entry returns the default-constructed transform.
    AffineTransform inForce;
    for (const auto& [from, transform] : m_transforms) {
        if (time < from)
            break;
        inForce = transform;
    }
    return inForce;
}

AffineTransform VideoComposition::transformForTrack(int trackID, const MediaTime& time) const
{
    const VideoCompositionInstruction* chosen = nullptr;
    for (const VideoCompositionInstruction& instruction : instructions) {
        const MediaTimeRange& range = instruction.timeRange;
        if (time < range.start)
            continue;
        // A non-numeric duration makes the range open-ended. The first instruction in vector order
        // that holds the time wins.
        if (!range.duration.isNumeric() || time < range.start + range.duration) {
            chosen = &instruction;
            break;
        }
        // Among ranges that ended before the time, the one starting latest is kept. Example: with
        // [0, 2) and [3, 4), time 2.5 picks [0, 2) and time 5 picks [3, 4).
        if (!chosen || chosen->timeRange.start < range.start)
            chosen = &instruction;   // ended before the time: kept only while none holds it
    }
    if (!chosen)
        return {};
    for (const VideoCompositionLayerInstruction& layer : chosen->layerInstructions)
        if (layer.trackID() == trackID)
            return layer.transformAtTime(time);
    return {};
}

}
