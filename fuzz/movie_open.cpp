// Opening a movie through the media layer: its tracks, duration and metadata, and the times of its video
// frames, which the Turbo preview steps through and saves frames at. Only the reading of the file's boxes and
// packets, so that a run tries thousands of inputs a second; decoding a picture and exporting the movie again
// are movie_export's. A frame list read is in order.
#include "MovieSupport.h"
#include "platform/av/media/codec/FrameTimes.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto path = fuzzsupport::scratchFolder() / "input.mov";
    auto asset = fuzzsupport::openMovie({data, size}, path);
    if (!asset)
        return 0;
    for (const auto& track : asset->tracksWithMediaType(av::MediaType::Video)) {
        auto times = av::readFrameTimes(path, track->streamIndex());
        if (!times)
            continue;
        FUZZ_CHECK(std::is_sorted(times->begin(), times->end()), "a movie's frame times out of order");
    }
    return 0;
}
