#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/foundation/MediaTime.h"

#include <optional>

namespace av {
class CaptureDevice;
class SampleBuffer;
}

// The format of the frames a Turbo take writes: their size as the video connection delivers them (turned portrait,
// as Turbo's connection always is) and their duration, which is the rate. A frame of another format is none of the
// take's, so none is written: a camera whose format changed under the take (another user of it set its own), a
// frame still on its way from before the take's set-up, or one of the lens before a step the person took.
struct TurboFrameFormat {
    av::Dimensions size;
    MediaTime duration = MediaTime::invalid();

    static TurboFrameFormat of(const av::SampleBuffer& sample);
    // What the camera gives now: its active format turned portrait, at its frame duration.
    static std::optional<TurboFrameFormat> ofCamera(const av::CaptureDevice& camera);
    bool matches(const TurboFrameFormat& other) const;
};
