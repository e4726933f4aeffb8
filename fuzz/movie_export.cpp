// A movie through the media layer beyond its boxes: its first picture decoded, and a movie that opens exported
// again by pass-through (stream copy), what the export calls done opening with as many tracks. A decoder and an
// export per input make this slow by nature; the opening alone is movie_open's. Run with a per-input time limit
// (-timeout), since a damaged movie may only be slow.
#include "MovieSupport.h"
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto path = fuzzsupport::scratchFolder() / "input.mov";
    auto copy = fuzzsupport::scratchFolder() / "copy.mov";
    std::filesystem::remove(copy);
    auto asset = fuzzsupport::openMovie({data, size}, path);
    if (!asset)
        return 0;
    const size_t tracks = asset->tracks().size();
    auto generator = av::AssetImageGenerator::create(asset);
    generator->setMaximumSize({64, 64});
    (void)generator->copyImageAtTime(MediaTime::zero());

    auto session = av::AssetExportSession::create(asset, av::AssetExportSession::presetPassthrough);
    if (!session)
        return 0;
    session->setOutputPath(copy);
    dispatch::Semaphore done;
    session->exportAsynchronously([&done] { done.signal(); });
    FUZZ_CHECK(done.wait(60), "the export never ends");
    if (session->status() != av::AssetExportSession::Status::Completed)
        return 0;
    auto reopened = av::Asset::create(copy);
    FUZZ_CHECK(reopened->tracks().size() == tracks,
               "a movie of " + std::to_string(tracks) + " tracks exported by pass-through opens with "
                   + std::to_string(reopened->tracks().size()) + ": " + reopened->loadError().message);
    return 0;
}
