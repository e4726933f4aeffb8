#pragma once
#include <cstdint>

namespace photos {

// The kinds of file an asset is made of, numbered as the platform numbers them.
enum class ResourceType {
    Photo = 1,         // the picture (JPEG, HEIC, PNG, or a RAW DNG)
    Video = 2,         // a movie that is the asset itself
    PairedVideo = 9,   // the movie of a live photo, beside its picture
};

// The largest movie file read whole to be saved, sent or handed on: minutes of the camera's largest video. A
// larger one is refused unread rather than held in memory.
inline constexpr uint64_t largestMovieBytes = uint64_t(2) << 30;

}
