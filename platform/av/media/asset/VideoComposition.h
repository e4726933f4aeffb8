#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"

#include <utility>
#include <vector>

namespace av {

class AssetTrack;

// How one video track is placed in a composed picture: a transform from the track's stored frame to the picture,
// each set from a time on (the one in force at a time is the last set at or before it; identity before any).
class VideoCompositionLayerInstruction {
public:
    static VideoCompositionLayerInstruction videoCompositionLayerInstructionWithAssetTrack(const AssetTrack& track);

    int trackID() const { return m_trackID; }
    void setTransform(const AffineTransform& transform, const MediaTime& atTime);
    AffineTransform transformAtTime(const MediaTime& time) const;

private:
    int m_trackID = 0;
    std::vector<std::pair<MediaTime, AffineTransform>> m_transforms;   // in time order
};

// The layer instructions in force over a stretch of the timeline.
struct VideoCompositionInstruction {
    MediaTimeRange timeRange;
    std::vector<VideoCompositionLayerInstruction> layerInstructions;
};

// What an export draws for each frame: the picture's size and, by time, where the tracks' frames go in it.
// Frames keep the times the source gives them; the frame duration is the rate the encoder plans for.
struct VideoComposition {
    MediaTime frameDuration = MediaTime::make(1, 30);
    Size renderSize;
    std::vector<VideoCompositionInstruction> instructions;

    // The transform of `trackID` at `time`: from the instruction whose range holds the time (else the last one
    // that began before it); identity when none names the track.
    AffineTransform transformForTrack(int trackID, const MediaTime& time) const;
};

}
