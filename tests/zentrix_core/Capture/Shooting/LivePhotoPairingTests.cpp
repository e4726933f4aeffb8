/*
 * Tests that LivePhotoPairing puts each finished movie in the folder of the photo with the same
 * request number, whichever of the two arrives first. It must also move a movie across volumes and
 * discard the movie of a failed request. Each test calls flush before checking the files on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PlistValue.h"
#include "src/Classes/Capture/Shooting/LivePhotoPairing.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

namespace livephotopairingtests {

namespace {

namespace fs = std::filesystem;

class LivePhotoPairingTest : public TempHome {
protected:
    // Writes a movie file whose name and text are the given content, so a moved file's text shows
    // which shot it came from.
    fs::path movie(const std::string& content)
    {
        const fs::path path = home() / (content + ".mov");
        std::ofstream(path) << content;
        return path;
    }
    // Creates the photo's folder and returns the path where the paired movie should land, not the
    // folder itself.
    fs::path photoFolder(int number)
    {
        const fs::path folder = home() / "photos" / std::to_string(number);
        fs::create_directories(folder);
        return folder / "live.mov";
    }
    static std::string contents(const fs::path& path)
    {
        // A missing or unreadable file reads as empty text, so a movie that never arrived shows as
        // an empty string.
        const plist::Data data = files::readFile(path, kTestFileBytes).valueOr({});
        return std::string(data.begin(), data.end());
    }
};

TEST_F(LivePhotoPairingTest, EachMovieEndsInItsOwnPhotoFolderWhateverTheOrder)
{
    LivePhotoPairing pairing;
    // Shot 1: movie first; shot 2: photo first; shot 3 interleaved with both.
    pairing.movieFinished(1, movie("first"));
    pairing.photoStored(2, photoFolder(2));
    pairing.photoStored(3, photoFolder(3));
    pairing.photoStored(1, photoFolder(1));
    pairing.movieFinished(3, movie("third"));
    pairing.movieFinished(2, movie("second"));
    pairing.flush();
    EXPECT_EQ(contents(photoFolder(1)), "first");
    EXPECT_EQ(contents(photoFolder(2)), "second");
    EXPECT_EQ(contents(photoFolder(3)), "third");
    EXPECT_FALSE(fs::exists(home() / "first.mov"));
}

TEST_F(LivePhotoPairingTest, AMovieOnAnotherVolumeIsMovedNotLeftBehind)
{
    // Memory-backed shared memory is a volume of its own wherever the temporary folder is.
    const fs::path otherVolume = fs::path("/dev/shm") / ("zentrix-live-" + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(otherVolume, error);
    struct stat there {
    }, here{};
    // The test is skipped unless /dev/shm can be created and sits on a different device (st_dev)
    // from the temporary home. Only then does the move really have to cross volumes.
    if (error || stat(otherVolume.c_str(), &there) != 0 || stat(home().c_str(), &here) != 0
        || there.st_dev == here.st_dev) {
        fs::remove_all(otherVolume, error);
        GTEST_SKIP() << "no second volume to move across";
    }
    const fs::path moviePath = otherVolume / "capture.mov";
    std::ofstream(moviePath) << "across";
    LivePhotoPairing pairing;
    pairing.photoStored(4, photoFolder(4));
    pairing.movieFinished(4, moviePath);
    pairing.flush();
    EXPECT_EQ(contents(photoFolder(4)), "across");
    EXPECT_FALSE(fs::exists(moviePath));
    fs::remove_all(otherVolume, error);
}

TEST_F(LivePhotoPairingTest, AFailedRequestDropsItsMovie)
{
    LivePhotoPairing pairing;
    const fs::path orphan = movie("orphan");
    pairing.movieFinished(7, orphan);
    pairing.requestFailed(7);
    pairing.photoStored(7, photoFolder(7));
    pairing.flush();
    EXPECT_FALSE(fs::exists(orphan));
    // Calling photoFolder here creates the folder again, but the movie file inside it must not
    // exist.
    EXPECT_FALSE(fs::exists(photoFolder(7)));
}

}

}
