// The check of a stored live photo's movie before it goes to the photo library with its photo
// (av::checkLivePhotoMovie; the input is the movie). It never reads the file whole, and a movie it takes is one the
// live-photo writer could have made: no larger than the largest, one H.264 video track and at most one AAC sound
// track, as the media layer opens it.
#include "MovieSupport.h"
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/av/media/asset/LivePhotoMovieCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzzsupport::scratchFolder() / "live.mov";
    FUZZ_CHECK(files::writeAtomicallyUnflushed(path, {data, size}), "the input cannot be stored");
    if (!av::checkLivePhotoMovie(path))
        return 0;
    FUZZ_CHECK(size <= av::largestLivePhotoMovieBytes(), "a movie larger than any live photo's is taken");
    auto asset = av::Asset::create(path);
    const auto videos = asset->tracksWithMediaType(av::MediaType::Video);
    const auto sounds = asset->tracksWithMediaType(av::MediaType::Audio);
    FUZZ_CHECK(videos.size() == 1 && videos.front()->codecName() == "h264",
               "a movie is taken without its one H.264 video track");
    FUZZ_CHECK(sounds.empty() || (sounds.size() == 1 && sounds.front()->codecName() == "aac"),
               "a movie is taken with a sound other than one AAC track");
    return 0;
}
