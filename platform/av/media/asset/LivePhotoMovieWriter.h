#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/av/media/codec/AudioBuffer.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

// What every live photo's movie the camera makes keeps within (a stored movie is checked against it,
// LivePhotoMovieCheck.h): pixels on its longer side (fewer when the camera's own format has fewer), seconds on each
// side of the photo, and frames a second.
constexpr int livePhotoMovieLongSide = 1440;
constexpr double livePhotoMovieHalfLength = 1.5;
constexpr int livePhotoMovieFramesPerSecond = 30;

// The short movie of a live photo: the scene from `halfLength` seconds before the photo to as long after,
// H.264 in a QuickTime file, turned for display by its track's matrix as the photo is by its orientation, and
// tagged with the photo's content identifier. With sound, the movie carries it over its whole length, as AAC.
struct LivePhotoMovie {
    std::filesystem::path path;
    int width = 0, height = 0;   // in the sensor's orientation
    // Draws the movie's frame `index` into a BGRA picture of the dimensions; frame 0 lies `halfLength` seconds
    // before the photo.
    std::function<void(PixelBuffer& picture, int index)> drawFrame;
    ImageOrientation orientation = ImageOrientation::Up;
    double halfLength = livePhotoMovieHalfLength;
    int framesPerSecond = livePhotoMovieFramesPerSecond;
    std::string contentIdentifier;
    // The movie's sound, when it has any: `count` samples of 16-bit mono at `soundRate` from sample `first`,
    // sample 0 heard with frame 0.
    std::function<std::shared_ptr<AudioBuffer>(int64_t first, size_t count)> sound;
    double soundRate = 44100;
};

// Writes the movie (the path must not exist yet) and answers its duration.
Result<MediaTime> writeLivePhotoMovie(const LivePhotoMovie& movie);

}
