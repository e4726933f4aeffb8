#pragma once
#include <filesystem>
#include <string>

#include "platform/av/simulation/SceneRenderer.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

// The short movie of a live photo: the scene from `halfLength` seconds before the photo to as long after,
// H.264 in a QuickTime file, turned for display by its track's matrix as the photo is by its orientation, and
// tagged with the photo's content identifier. With sound, the movie carries what the microphone heard over the same
// time, as AAC.
struct LivePhotoMovie {
    std::filesystem::path path;
    Dimensions dimensions;   // in the sensor's orientation
    SceneFrame photoFrame;   // the scene at the moment of the photo
    ImageOrientation orientation = ImageOrientation::Up;
    double halfLength = 1.5;
    int framesPerSecond = 30;
    std::string contentIdentifier;
    bool withSound = false;
};

// Writes the movie (the path must not exist yet) and answers its duration.
Result<MediaTime> writeLivePhotoMovie(const LivePhotoMovie& movie);

}
