#pragma once
#include "platform/av/media/codec/SampleBuffer.h"

#include <cstdint>
#include <string>

// The frames of a Turbo sub-session that did not reach its movie, by why: the camera's output dropped them as
// late, for want of a sensor buffer, or because the sensor could not read them out in time, or the movie's writer
// refused them (still busy with the frames before them, or failing).
struct TurboDroppedFrames {
    int64_t late = 0;
    int64_t outOfBuffers = 0;
    int64_t notReadOut = 0;
    int64_t refusedByWriter = 0;

    int64_t total() const { return late + outOfBuffers + notReadOut + refusedByWriter; }
    // Counts a frame the camera's output reported as dropped.
    void countDroppedByOutput(av::DroppedFrameReason reason);
    // As the log tells it: "3 late, 0 out of buffers, 1 not read out, 0 refused by the writer".
    std::string description() const;
};
