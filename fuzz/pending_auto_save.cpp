// The auto-save's record of what it still has to save ("PendingAutoSave.log" in Library; the input's first byte picks
// what stands there, a file, a folder, a link or a named pipe, CraftedTree.h, and the rest is its content), read as
// the next start reads it, written on by that start, and written anew. Nothing outside the home is opened or changed
// and no named pipe holds it; what is read holds each photo to save once, none of them done, and a hand-over only of
// one of them; a read expected before the start's first record sees the file as the last process left it; a record
// appended to a file of whatever bytes reads back, with all that was read before; what is read, written by the
// writer, reads back the same.
#include "ApplicationFolders.h"
#include "CraftedTree.h"
#include "src/Classes/Capture/Shooting/PendingAutoSave.h"

#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using fuzzsupport::EntryKind;
using Left = PendingAutoSave::Left;

namespace {

bool sameToSave(const Left& a, const Left& b)
{
    return a.queued == b.queued && a.handedAs == b.handedAs && a.runAfterGroup == b.runAfterGroup
        && a.runJoinedAfter == b.runJoinedAfter;
}

void checkConsistent(const Left& left)
{
    std::set<std::string> queued;
    for (const fs::path& photo : left.queued) {
        FUZZ_CHECK(queued.insert(photo.string()).second, "a photo is to be saved twice: " + photo.string());
        FUZZ_CHECK(!left.done.count(photo.string()), "a photo done with is to be saved: " + photo.string());
    }
    for (const auto& [photo, asset] : left.handedAs)
        FUZZ_CHECK(queued.count(photo), "a hand-over of a photo not to be saved: " + photo);
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::OutsideFolder& outside = fuzzsupport::OutsideFolder::shared();
    const fs::path home = fuzzsupport::applicationHome();
    const fs::path file = home / "Library/PendingAutoSave.log";
    const auto made =
        fuzzsupport::buildTree(home, {fuzzsupport::storedFile("Library/PendingAutoSave.log", {data, size})});
    const bool aFile = !made.empty() && made.back().kind == EntryKind::File;
    outside.forget();

    const Left left = PendingAutoSave(file).read();
    checkConsistent(left);

    // The next start: the read waits on another queue while the run's first record is written.
    const fs::path added = home / "Library/photos/9999/9999/p.im";
    PendingAutoSave start(file);
    start.expectRead();
    start.queued(added);
    FUZZ_CHECK(sameToSave(start.read(), left), "a read expected before a record was written sees that record");
    if (aFile) {
        const Left after = PendingAutoSave(file).read();
        std::vector<fs::path> expected = left.queued;
        expected.push_back(added);
        FUZZ_CHECK(after.queued == expected && after.handedAs == left.handedAs
                       && after.runAfterGroup == left.runAfterGroup,
                   "a record appended to the file does not read back with what was there");
    }

    const fs::path copy = home / "Library/PendingAutoSave-again.log";
    PendingAutoSave writer(copy);
    if (left.runAfterGroup)
        writer.runStarted(*left.runAfterGroup, left.runJoinedAfter);
    for (const fs::path& photo : left.queued)
        writer.queued(photo);
    for (const auto& [photo, asset] : left.handedAs)
        writer.handed(photo, asset);
    FUZZ_CHECK(sameToSave(PendingAutoSave(copy).read(), left), "what was read, written again, reads back otherwise");
    writer.rewrite(left.queued);
    const Left rewritten = PendingAutoSave(copy).read();
    FUZZ_CHECK(rewritten.queued == left.queued && !rewritten.runAfterGroup, "the record written anew reads otherwise");

    const std::string touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "the record: " + touched);
    return 0;
}
