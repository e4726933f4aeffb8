// The photo library's index and its additions: every record the reader takes as an asset describes the same asset
// once written out again, and so does a file's own record of its asset (the index's part read as one); the index
// written again reads back with the same records; the highest file number taken from the additions without reading the
// index is one a file name can carry, and the one written is the one read. The input is the index and the additions:
// its first two bytes (big-endian) are the index's length, the rest after the index is the additions; an empty part is
// a file that is not there.
#include <fcntl.h>
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"
#include "platform/photos/AssetFileTag.h"
#include "platform/photos/LibraryIndex.h"

namespace index = photos::libraryindex;
namespace fs = std::filesystem;

namespace {

// The folder as fresh, holding `bytes` as `name` unless they are empty.
void store(const fs::path& folder, const char* name, std::span<const uint8_t> bytes)
{
    if (!bytes.empty())
        FUZZ_CHECK(files::writeAtomicallyUnflushed(folder / name, bytes), "the input cannot be stored");
}

// As markFolderSeen leaves it, without waiting for the file system's clock: the additions later than the folder.
void seen(const fs::path& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return;
    const timespec later[2] = {{status.st_mtim.tv_sec + 1, 0}, {status.st_mtim.tv_sec + 1, 0}};
    ::utimensat(AT_FDCWD, (folder / index::kAdditionsFileName).c_str(), later, AT_SYMLINK_NOFOLLOW);
}

bool nameable(std::optional<int> number) { return !number || (*number >= 0 && *number <= index::kLargestFileNumber); }

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> input(data, size);
    const size_t indexSize = size < 2 ? 0 : std::min<size_t>(size_t(data[0]) << 8 | data[1], size - 2);
    const auto indexBytes = input.subspan(std::min<size_t>(size, 2), indexSize);
    const auto additionsBytes = input.subspan(std::min<size_t>(size, 2) + indexSize);

    const fs::path folder = fuzzsupport::scratchFolder() / "library";
    // The index's part is also read as a file's own record of its asset (AssetFileTag.h): written as a file's record
    // again, one taken reads back as the same asset.
    if (auto tagged = photos::assetfiletag::assetOfTag(indexBytes, folder)) {
        if (auto attribute = photos::assetfiletag::attributeOf(*tagged)) {
            auto again = photos::assetfiletag::assetOfTag(attribute->value, folder);
            FUZZ_CHECK(again, "a file's own record written again is refused");
            FUZZ_CHECK(fuzzsupport::sameValue(index::recordOf(*again), index::recordOf(*tagged)),
                       "a file's own record differs");
        }
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    store(folder, index::kFileName, indexBytes);
    store(folder, index::kAdditionsFileName, additionsBytes);
    seen(folder);
    const std::optional<int> highest = index::highestNumberIfUnchanged(folder);
    FUZZ_CHECK(nameable(highest), "the additions give a number no file name carries: " + std::to_string(*highest));

    auto contents = index::read(folder);
    if (!contents)
        return 0;
    FUZZ_CHECK(!highest || contents->additionsStarted, "a highest number is taken from additions that are not read");
    // The records still whole in a damaged index are read as any other.
    index::SkippedRecords skipped;
    for (const plist::Value& record : contents->damage.empty() ? contents->records : contents->readable) {
        auto asset = index::assetOf(record, folder, &skipped);
        if (!asset)
            continue;
        auto again = index::assetOf(index::recordOf(*asset), folder);
        FUZZ_CHECK(again, "an asset's own record is refused");
        FUZZ_CHECK(fuzzsupport::sameValue(index::recordOf(*again), index::recordOf(*asset)),
                   "an asset's record differs");
    }
    if (!contents->damage.empty())
        return 0;
    const fs::path copy = fuzzsupport::scratchFolder() / "copy";
    fs::remove_all(copy);
    fs::create_directories(copy);
    const int written = highest.value_or(0);
    auto rewritten = index::write(copy, contents->records, written);
    FUZZ_CHECK(rewritten, "an index read is not written again: " + rewritten.error().message);
    auto appended = index::append(copy, {}, written + (written < index::kLargestFileNumber));
    FUZZ_CHECK(appended, "a change is not appended: " + appended.error().message);
    seen(copy);
    FUZZ_CHECK(index::highestNumberIfUnchanged(copy) == written + (written < index::kLargestFileNumber),
               "the highest number appended is not the one read");
    auto back = index::read(copy);
    FUZZ_CHECK(back && back->damage.empty() && back->additionsStarted, "the index written does not read back");
    FUZZ_CHECK(fuzzsupport::sameValue(back->records, contents->records), "the records read back differ");
    return 0;
}
