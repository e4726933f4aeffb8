#pragma once
#include <cstdint>
#include <limits>

// How many frames a Turbo take may write: a counted run's count in the take, and the photo limit over the whole
// recording (which counts every frame of it). A frame past either is not written, so the movie ends at the count
// whatever frames the camera delivers before the run's stop reaches the recorder.
struct TurboFramesAllowed {
    static constexpr int64_t unlimited = std::numeric_limits<int64_t>::max();
    int64_t inTake = unlimited;
    int64_t inRecording = unlimited;
};
