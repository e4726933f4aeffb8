#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/MovieFile.h"
#include "platform/av/media/codec/FrameTimes.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sys/stat.h>

namespace damagedmovietests {

using namespace av;

namespace {

class DamagedMovieTest : public TempHome {
protected:
    std::filesystem::path writeBytes(const std::string& name, const std::vector<char>& bytes)
    {
        std::filesystem::create_directories(home());
        std::ofstream(home() / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return home() / name;
    }

    std::vector<char> readBytes(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::shared_ptr<av::Asset> loadedAsset(const std::filesystem::path& path)
    {
        auto asset = Asset::create(path);
        dispatch::Semaphore loaded;
        asset->loadTracksAsynchronously([&loaded] { loaded.signal(); });
        EXPECT_TRUE(loaded.wait(hangLimit));
        return asset;
    }

    // A WAVE file: a real container, but not a QuickTime movie.
    std::vector<char> wave()
    {
        std::vector<char> bytes = {'R', 'I', 'F',        'F',  36 + 8, 0, 0, 0, 'W', 'A', 'V', 'E',  'f',
                                   'm', 't', ' ',        16,   0,      0, 0, 1, 0,   1,   0,   0x44, (char)0xAC,
                                   0,   0,   (char)0x88, 0x58, 1,      0, 2, 0, 16,  0,   'd', 'a',  't',
                                   'a', 8,   0,          0,    0,      1, 2, 3, 4,   5,   6,   7,    8};
        return bytes;
    }
};

}

TEST_F(DamagedMovieTest, WhatIsNotAWholeMovieFailsCleanlyEverywhere)
{
    auto good = fixtures::writeMovie(home() / "good.mov", {.frames = 10});
    std::vector<char> goodBytes = readBytes(good);
    std::vector<char> truncated(goodBytes.begin(), goodBytes.begin() + goodBytes.size() * 6 / 10);
    std::vector<char> noise(4096);
    std::mt19937 random(7);
    for (char& c : noise)
        c = char(random());
    std::filesystem::create_directory(home() / "folder.mov");
    ASSERT_EQ(mkfifo((home() / "fifo.mov").c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::filesystem::path path;
    };
    for (const auto& [what, path] :
         std::initializer_list<Case>{{"missing", home() / "missing.mov"},
                                     {"folder", home() / "folder.mov"},
                                     {"fifo, which would block a reader", home() / "fifo.mov"},
                                     {"empty", writeBytes("empty.mov", {})},
                                     {"noise", writeBytes("noise.mov", noise)},
                                     {"truncated", writeBytes("truncated.mov", truncated)},
                                     {"another container", writeBytes("sound.mov", wave())}}) {
        SCOPED_TRACE(what);
        auto asset = loadedAsset(path);
        EXPECT_EQ(asset->statusOfTracks(), Asset::LoadStatus::Failed);
        EXPECT_FALSE(asset->loadError().message.empty());
        EXPECT_TRUE(asset->tracks().empty());
        EXPECT_FALSE(asset->isPlayable());
        EXPECT_FALSE(AssetReader::create(asset).ok());
        EXPECT_FALSE(AssetImageGenerator::create(asset)->copyImageAtTime(MediaTime::zero()).ok());
        EXPECT_EQ(PlayerItem::create(asset)->status(), PlayerItem::Status::Failed);
    }
}

// A movie's tables and fragments declare how many samples it holds, and the reader takes an index entry for each
// before it reads any: a count raised to millions in a real movie of a few kilobytes is refused as the movie
// opens, naming the box, while the movie as written still opens.
TEST_F(DamagedMovieTest, SampleCountsBeyondWhatTheFileHoldsAreRefusedBeforeReading)
{
    auto plain = fixtures::writeMovie(home() / "plain.mov", {.frames = 10, .withAudio = true});
    auto fragmented =
        fixtures::writeMovie(home() / "fragmented.mov",
                             {.codec = VideoCodec::JPEG, .frames = 30, .fragmentInterval = MediaTime::make(1, 2)});
    for (const auto& path : {plain, fragmented}) {
        auto asset = loadedAsset(path);
        EXPECT_EQ(asset->statusOfTracks(), Asset::LoadStatus::Loaded) << asset->loadError().message;
    }

    // Where the count lies after the box's type: the sample sizes' after version, flags and the common size, a
    // table's and a fragment run's after version and flags.
    struct Case {
        const char* what;
        std::filesystem::path movie;
        const char* box;
        size_t countOffset;
        uint32_t count;
        std::optional<uint32_t> versionAndFlags = std::nullopt;
    };
    for (const Case& raised : std::initializer_list<Case>{
             {"a sample size table declaring 16 million samples", plain, "stsz", 8, 16'777'216},
             {"a time table declaring more entries than it holds", plain, "stts", 4, 4'000'000},
             {"a chunk offset table declaring more entries than it holds", plain, "stco", 4, 1'000'000},
             {"a fragment run of 16 million samples", fragmented, "trun", 4, 16'777'216},
             {"a fragment run listing a few fields for each of more samples than it holds", fragmented, "trun", 4,
              uint32_t(std::filesystem::file_size(fragmented))},
             {"a fragment run of defaults for more samples than the file has bytes", fragmented, "trun", 4,
              uint32_t(std::filesystem::file_size(fragmented)) + 1, 0x000001},
         }) {
        SCOPED_TRACE(raised.what);
        std::vector<char> bytes = readBytes(raised.movie);
        const std::string type = raised.box;
        auto found = std::search(bytes.begin(), bytes.end(), type.begin(), type.end());
        ASSERT_NE(found, bytes.end());
        size_t at = size_t(found - bytes.begin()) + 4 + raised.countOffset;
        auto write = [&bytes](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i)
                bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
        };
        write(at, raised.count);
        if (raised.versionAndFlags)
            write(size_t(found - bytes.begin()) + 4, *raised.versionAndFlags);
        auto asset = loadedAsset(writeBytes("raised.mov", bytes));
        EXPECT_EQ(asset->statusOfTracks(), Asset::LoadStatus::Failed);
        EXPECT_NE(asset->loadError().message.find("\"" + type + "\" box declares"), std::string::npos)
            << asset->loadError().message;
    }
}

// Found by fuzzing: a movie of under 2 KB whose metadata box holds a "keys" box declaring 209 million keys, for which
// the reader set 1.7 GB aside and zeroed it before it read one. It is refused as it opens, naming the box.
TEST_F(DamagedMovieTest, MetadataKeysBeyondWhatTheirBoxHoldsAreRefusedBeforeReading)
{
    const char* source = std::getenv("ZENTRIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest, which tells the tests where the sources are";
    auto asset = loadedAsset(std::filesystem::path(source)
                             / "fuzz/regressions/live_movie_check/209m-metadata-keys-in-a-meta-box.mov");
    EXPECT_EQ(asset->statusOfTracks(), Asset::LoadStatus::Failed);
    EXPECT_NE(asset->loadError().message.find("\"keys\" box declares"), std::string::npos)
        << asset->loadError().message;
}

// Fragment runs each declaring fewer frames than any movie holds, and together more: the movie opens (no one box
// declares too much, and the file is large enough to hold a byte for each), but reading its frame times stops at
// what they add up to rather than listing them all.
TEST_F(DamagedMovieTest, FragmentRunsThatAddUpPastTheFramesOfAnyMovieAreRefusedWhenTheirTimesAreRead)
{
    auto fragmented =
        fixtures::writeMovie(home() / "fragmented.mov",
                             {.codec = VideoCodec::JPEG, .frames = 30, .fragmentInterval = MediaTime::make(1, 2)});
    auto asWritten = readFrameTimes(fragmented, 0);
    ASSERT_TRUE(asWritten) << asWritten.error().message;
    EXPECT_EQ(asWritten->size(), 30u);

    std::vector<char> bytes = readBytes(fragmented);
    auto write = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
    };
    // Two runs of 600,000 frames, each taking the fragment's defaults (flags: a data offset only).
    const std::string run = "trun";
    auto found = bytes.begin();
    for (int runs = 0; runs < 2; ++runs) {
        found = std::search(found, bytes.end(), run.begin(), run.end());
        ASSERT_NE(found, bytes.end());
        const size_t at = size_t(found - bytes.begin()) + 4;
        write(at, 0x000001);
        write(at + 4, 600'000);
        ++found;
    }
    // A byte of the file for each frame declared.
    const uint32_t padding = 1'300'000;
    const size_t end = bytes.size();
    bytes.resize(end + padding, 0);
    write(end, padding);
    std::copy_n("free", 4, bytes.begin() + std::ptrdiff_t(end) + 4);
    const auto raised = writeBytes("raised.mov", bytes);
    ASSERT_TRUE(MovieFile::open(raised)) << "no one box declares too much";

    auto times = readFrameTimes(raised, 0);
    ASSERT_FALSE(times) << times->size() << " frame times read";
    EXPECT_NE(times.error().message.find("more than any movie holds"), std::string::npos) << times.error().message;
}

TEST_F(DamagedMovieTest, DamagedFrameDataEndsReadingWithoutHarm)
{
    auto good = fixtures::writeMovie(home() / "good.mov", {.codec = VideoCodec::H264, .frames = 30, .withAudio = true});
    std::vector<char> bytes = readBytes(good);
    // The header is at the end; scramble the samples in the middle of the file.
    std::mt19937 random(11);
    for (size_t i = bytes.size() / 4; i < bytes.size() / 2; ++i)
        bytes[i] = char(random());
    auto damaged = writeBytes("damaged.mov", bytes);

    auto asset = Asset::create(damaged);
    ASSERT_EQ(asset->statusOfTracks() == Asset::LoadStatus::Failed, false) << asset->loadError().message;
    auto reader = *AssetReader::create(asset);
    auto video = AssetReaderTrackOutput::createVideo(asset->tracksWithMediaType(MediaType::Video).at(0));
    auto audio = AssetReaderTrackOutput::createAudio(asset->tracksWithMediaType(MediaType::Audio).at(0));
    reader->addOutput(video);
    reader->addOutput(audio);
    ASSERT_TRUE(reader->startReading());
    int samples = 0;
    while (samples < 10000 && (video->copyNextSampleBuffer() || audio->copyNextSampleBuffer()))
        ++samples;
    EXPECT_LT(samples, 10000);
    EXPECT_NE(reader->status(), AssetReader::Status::Reading);

    auto generator = AssetImageGenerator::create(asset);
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    for (int i = 0; i < 30; i += 7)
        (void)generator->copyImageAtTime(MediaTime::make(i, 10));
}

}
