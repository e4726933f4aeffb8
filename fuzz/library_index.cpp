// The photo library's index: every record the reader takes as an asset describes the same asset once written
// out again, and the index written again reads back with the same records.
#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"
#include "platform/photos/LibraryIndex.h"

namespace index = photos::libraryindex;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto folder = fuzzsupport::scratchFolder() / "library";
    std::filesystem::create_directories(folder);
    FUZZ_CHECK(files::writeAtomicallyUnflushed(folder / index::kFileName, {data, size}), "the input cannot be stored");
    auto contents = index::read(folder);
    if (!contents)
        return 0;
    // The records still whole in a damaged index are read as any other.
    for (const plist::Value& record : contents->damage.empty() ? contents->records : contents->readable) {
        auto asset = index::assetOf(record, folder);
        if (!asset)
            continue;
        auto again = index::assetOf(index::recordOf(*asset), folder);
        FUZZ_CHECK(again, "an asset's own record is refused");
        FUZZ_CHECK(fuzzsupport::sameValue(index::recordOf(*again), index::recordOf(*asset)),
                   "an asset's record differs");
    }
    if (!contents->damage.empty())
        return 0;
    auto copy = fuzzsupport::scratchFolder() / "copy";
    std::filesystem::create_directories(copy);
    auto written = index::write(copy, contents->records);
    FUZZ_CHECK(written, "an index read is not written again: " + written.error().message);
    auto back = index::read(copy);
    FUZZ_CHECK(back && back->damage.empty(), "the index written does not read back");
    FUZZ_CHECK(fuzzsupport::sameValue(back->records, contents->records), "the records read back differ");
    return 0;
}
