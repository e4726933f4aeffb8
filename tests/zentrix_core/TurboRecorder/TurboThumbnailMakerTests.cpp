#include "src/Classes/TurboRecorder/TurboThumbnailMaker.h"

#include "platform/foundation/Beneath.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

namespace turbothumbnailmakertests {

namespace fs = std::filesystem;

class TurboThumbnailMakerTest : public TempHome {};

// A link in the recording's place is read for no thumbnail: it is told once, where it is met, rather than once for
// each of the eight thumbnails, and nothing it points to is read or written.
TEST_F(TurboThumbnailMakerTest, ALinkInTheRecordingsPlaceIsToldOnce)
{
    const fs::path person = home().parent_path() / (home().filename().string() + "-person");
    testfiles::write(person / "movie.mov", "a person's movie");
    const fs::path movie = home() / "Documents/HighResRecordedFile.mov";
    fs::create_directories(movie.parent_path());
    fs::create_symlink(person / "movie.mov", movie);
    const auto before = treeSnapshot(person);
    auto maker = TurboThumbnailMaker::create(home() / "Documents/thumbnails_folder");

    LogCapture log;
    maker->generate(movie, 0, {});
    maker->waitUntilDone();
    EXPECT_FALSE(maker->isComplete());
    EXPECT_EQ(log.linesHolding(movie.string()), 1u) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.containsPart(movie.string() + beneath::kLinkLeftAlone));
    EXPECT_EQ(treeSnapshot(person), before);
    fs::remove_all(person);
}

}
