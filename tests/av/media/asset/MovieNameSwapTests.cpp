// The movie writer and reader beneath the home while a name on their way is swapped, over and over, between the
// application's own and a link to a person's: each opens what it writes or reads once, through the rooted helper,
// and FFmpeg is handed that descriptor, so nothing of the person's is read, made or removed, whenever the swap comes.

#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/MovieFile.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace movienameswaptests {

namespace fs = std::filesystem;
using namespace av;

namespace {

// Exchanges two names (atomically, as renameat2 does) over and over until it goes, then leaves them as they were.
class NameSwapper {
public:
    NameSwapper(fs::path first, fs::path second) : m_first(std::move(first)), m_second(std::move(second))
    {
        m_thread = std::thread([this] {
            while (!m_stop.load())
                if (::renameat2(AT_FDCWD, m_first.c_str(), AT_FDCWD, m_second.c_str(), RENAME_EXCHANGE) == 0)
                    ++m_swaps;
        });
    }
    ~NameSwapper()
    {
        m_stop = true;
        m_thread.join();
        if (m_swaps % 2 == 1)
            ::renameat2(AT_FDCWD, m_first.c_str(), AT_FDCWD, m_second.c_str(), RENAME_EXCHANGE);
    }

private:
    fs::path m_first, m_second;
    std::atomic<bool> m_stop = false;
    long m_swaps = 0;   // the swapping thread's alone until it is joined
    std::thread m_thread;
};

class MovieNameSwapTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        person = home().parent_path() / (home().filename().string() + "-person");
        fs::create_directories(person);
    }
    void TearDown() override
    {
        fs::remove_all(person);
        TempHome::TearDown();
    }
    fs::path person;
};

constexpr int attempts = 300;

}

// The application's movie and a link to a person's trade places while it is opened again and again: every open
// that succeeds reads the application's movie (64 x 48), never the person's (32 x 32).
TEST_F(MovieNameSwapTest, TheReaderReadsWhatItOpenedOnly)
{
    fixtures::MovieOptions theirs;
    theirs.width = 32;
    theirs.height = 32;
    fixtures::writeMovie(person / "theirs.mov", theirs);
    fs::create_directories(home() / "Movies");
    const fs::path mine = fixtures::writeMovie(home() / "Movies/mine.mov");
    fs::create_symlink(person / "theirs.mov", home() / "Movies/swap");
    const auto before = treeSnapshot(person);

    int opened = 0, theirsRead = 0;
    {
        NameSwapper swapper(mine, home() / "Movies/swap");
        for (int attempt = 0; attempt < attempts; ++attempt) {
            Result<std::unique_ptr<MovieFile>> movie = MovieFile::open(mine);
            if (!movie)
                continue;
            ++opened;
            theirsRead += (*movie)->stream(0)->codecpar->width != 64;
        }
    }
    EXPECT_GT(opened, 0);
    EXPECT_EQ(theirsRead, 0);
    EXPECT_EQ(treeSnapshot(person), before);
}

// The folder a movie is written in and a link to a person's folder trade places while writers are made, started and
// cancelled, or finished: nothing is made in the person's folder or removed from it, and every movie the writers
// made and cancelled is gone from the application's folder.
TEST_F(MovieNameSwapTest, TheWriterMakesAndRemovesItsOwnMoviesOnly)
{
    const fs::path folder = home() / "tmp/LivePhotoMovies/writer";
    fs::create_directories(folder);
    fs::create_symlink(person, home() / "tmp/LivePhotoMovies/swap");
    std::ofstream(person / "movie-1.mov") << "the person's movie, named as one of the application's";
    const auto before = treeSnapshot(person);

    int started = 0;
    {
        NameSwapper swapper(folder, home() / "tmp/LivePhotoMovies/swap");
        for (int attempt = 0; attempt < attempts; ++attempt) {
            Result<std::shared_ptr<AssetWriter>> writer =
                AssetWriter::create(folder / ("movie-" + std::to_string(attempt % 3) + ".mov"));
            if (!writer)
                continue;
            (*writer)->addInput(AssetWriterInput::createVideo({VideoCodec::JPEG, 32, 32}));
            if (!(*writer)->startWriting())
                continue;
            ++started;
            (*writer)->cancelWriting();
        }
    }
    EXPECT_GT(started, 0);
    EXPECT_EQ(treeSnapshot(person), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 0);
}

}
