#pragma once

namespace photos {

// The kinds of file an asset is made of, numbered as the platform numbers them.
enum class ResourceType {
    Photo = 1,         // the picture (JPEG, HEIC, PNG, or a RAW DNG)
    Video = 2,         // a movie that is the asset itself
    PairedVideo = 9,   // the movie of a live photo, beside its picture
};

}
