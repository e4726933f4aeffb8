#pragma once
#include "platform/av/media/codec/SampleBuffer.h"

#include <cstdint>
#include <string>

// The frames of a Turbo sub-session that did not reach its movie, by why: the camera's output dropped them as
// late, for want of a sensor buffer, or because the sensor could not read them out in time, the movie's writer
// refused them (still busy with the frames before them), or a write failed (a full disk): the writer refused them
// once it had failed, or took them into a part of the movie that could not be kept, and the frames of another format
// than the sub-session's (TurboFrameFormat) that came once it had begun: the lens before a step still delivering,
// or the camera taken by another user, which leave a hole in the movie. Beside them, the frames of the other camera
// than the sub-session's first frame (the front one under a recording of the back one): they are none of the frames
// its camera gave it, so the total leaves them out.
struct TurboDroppedFrames {
    int64_t late = 0;
    int64_t outOfBuffers = 0;
    int64_t notReadOut = 0;
    int64_t refusedByWriter = 0;
    int64_t notWritten = 0;
    int64_t otherCamera = 0;
    int64_t otherFormat = 0;

    int64_t total() const { return late + outOfBuffers + notReadOut + refusedByWriter + notWritten + otherFormat; }
    // Counts a frame the camera's output reported as dropped.
    void countDroppedByOutput(av::DroppedFrameReason reason);
    // As the log tells it: "3 late, 0 out of buffers, 1 not read out, 0 refused by the writer, 0 not written, 0 of
    // the other camera, 0 of another format".
    std::string description() const;
};
