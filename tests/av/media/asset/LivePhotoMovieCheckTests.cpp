/*
 * Tests that the live-photo movie check accepts movies made by the live-photo writer, with or
 * without sound, and refuses a list of other files, each with an error naming the path and the
 * reason. The fixture writes the accepted movies through the writer. The refused ones are built
 * three ways: damaged, cut or padded copies of a written movie's bytes, a sparse file, and movies
 * of other codecs, sizes and lengths from one ffmpeg run. The test is skipped without ffmpeg,
 * which makes the index-first copy and the other-codec movies.
 */
#include "platform/av/media/asset/LivePhotoMovieCheck.h"

#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/foundation/FileUtil.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace livephotomoviechecktests {

namespace fs = std::filesystem;

namespace {

class LivePhotoMovieCheckTest : public TempHome {
protected:
    // A live photo's movie as the camera writes it, with its sound or without.
    fs::path writtenMovie(const std::string& name, bool withSound)
    {
        av::LivePhotoMovie movie;
        movie.path = home() / name;
        movie.width = 96;
        movie.height = 64;
        // The colour shifts with the frame index, so frames differ: frame 10 is filled with 30,
        // 235, 90, 255.
        movie.drawFrame = [](av::PixelBuffer& picture, int index) {
            picture.fill(uint8_t(index * 3), uint8_t(255 - index * 2), 90, 255);
        };
        movie.contentIdentifier = "test-" + name;
        if (withSound)
            movie.sound = [&movie](int64_t first, size_t count) {
                auto heard = std::make_shared<av::AudioBuffer>();
                heard->sampleRate = movie.soundRate;
                for (size_t i = 0; i < count; ++i)
                    heard->samples.push_back(int16_t((first + int64_t(i)) % 200 * 40));
                return heard;
            };
        EXPECT_TRUE(av::writeLivePhotoMovie(movie).ok()) << name;
        return movie.path;
    }

    // Movies of other kinds, as ffmpeg makes them from its test pictures and tone, by name and output options: all
    // in one run of it.
    bool ffmpegMovies(const std::vector<std::pair<std::string, std::string>>& movies)
    {
        // There are two generated inputs, a 64x48 test picture at 30 fps and a 440 Hz tone. ffmpeg
        // applies options to the output that follows them, so each name gets its own length and
        // codecs.
        std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=30 -f lavfi -i "
                              "sine=frequency=440:sample_rate=44100";
        for (const auto& [name, options] : movies)
            command += " -t 0.2 " + options + " '" + (home() / name).string() + "'";
        // This returns true only when ffmpeg exits with status 0, meaning every output was
        // written.
        return std::system(command.c_str()) == 0;
    }
    fs::path bytesFile(const std::string& name, const plist::Data& bytes)
    {
        EXPECT_TRUE(files::writeAtomically(home() / name, bytes));
        return home() / name;
    }
};

// A failed read gives empty data rather than an error.
plist::Data bytesOf(const fs::path& path) { return files::readFile(path, kTestFileBytes).valueOr({}); }

}

// Only a movie the camera's live-photo writer could have made passes: each other kind is refused, the error naming
// the file and what is wrong, without the file being read whole (a sparse file larger than any live movie is refused
// by its size alone).
TEST_F(LivePhotoMovieCheckTest, OnlyAMovieTheLivePhotoWriterCouldHaveMadePasses)
{
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps)";
    for (bool withSound : {false, true}) {
        const fs::path written = writtenMovie(withSound ? "with-sound.mov" : "silent.mov", withSound);
        EXPECT_TRUE(av::checkLivePhotoMovie(written).ok()) << av::checkLivePhotoMovie(written).error().message;
    }

    const plist::Data whole = bytesOf(writtenMovie("whole.mov", true));
    plist::Data brokenHeader = whole;
    // XOR with 0x5a scrambles the leading box headers. The size guard keeps a short file in range.
    for (size_t i = 0; i < 64 && i < brokenHeader.size(); ++i)
        brokenHeader[i] ^= 0x5a;
    plist::Data faststart;
    {
        const fs::path moved = home() / "faststart.mov";
        // The -c copy with +faststart moves the index before the samples without re-encoding. A
        // cut of this copy still has its index, so the check reports "cut short" rather than
        // "cannot open movie".
        const std::string command = "ffmpeg -v error -y -i '" + (home() / "whole.mov").string()
            + "' -c copy -movflags +faststart '" + moved.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        faststart = bytesOf(moved);
    }
    // A whole movie with a free box of 2 MB after it: every sample is there, and far more beside them.
    plist::Data padded = whole;
    // The 2,097,152-byte free box is its 4-byte big-endian size, the 4-byte type, and zeros
    // filling the rest, so the file grows by exactly padding bytes.
    const uint32_t padding = 2u << 20;
    for (int shift : {24, 16, 8, 0})
        padded.push_back(uint8_t(padding >> shift));
    padded.insert(padded.end(), {'f', 'r', 'e', 'e'});
    padded.resize(whole.size() + padding);
    const fs::path sparse = home() / "sparse.mov";
    ASSERT_TRUE(files::writeAtomically(sparse, whole));
    // Resizing to 2 GiB writes no data, so the file is sparse and must be refused by its size
    // alone.
    fs::resize_file(sparse, uint64_t(2) << 30);

    ASSERT_TRUE(ffmpegMovies({
        {"mpeg4.mov", "-c:v mpeg4 -c:a aac"},
        {"mjpeg.mov", "-c:v mjpeg -an"},
        {"hevc.mov", "-vf scale=8192:64 -c:v libx265 -preset ultrafast -x265-params log-level=none -an"},
        {"large.mov", "-vf scale=8192:64 -c:v libx264 -pix_fmt yuv420p -an"},
        {"long.mov", "-c:v libx264 -pix_fmt yuv420p -an -t 10 -r 2"},
        {"yuv444.mov", "-c:v libx264 -pix_fmt yuv444p -an"},
        {"sound.mov", "-vn -c:a aac"},
        {"pcm.mov", "-c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le"},
    }));
    struct Case {
        const char* what;
        fs::path path;
        const char* why;
    };
    const Case cases[] = {
        {"empty", bytesFile("empty.mov", {}), "it is empty"},
        {"text", bytesFile("text.mov", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'}), "cannot open movie"},
        {"a broken header", bytesFile("broken.mov", brokenHeader), "cannot open movie"},
        {"cut to a third", bytesFile("third.mov", plist::Data(whole.begin(), whole.begin() + whole.size() / 3)),
         "cannot open movie"},
        {"cut to a third, its index first",
         bytesFile("third-faststart.mov", plist::Data(faststart.begin(), faststart.begin() + faststart.size() / 3)),
         "cut short"},
        {"its index first, its last sample cut by a byte",
         bytesFile("last-byte.mov", plist::Data(faststart.begin(), faststart.end() - 1)), "cut short"},
        {"2 MB of padding after it", bytesFile("padded.mov", padded), "bytes lie beside its samples"},
        {"a sparse 2 GB file", sparse, "more than any live photo's movie takes"},
        {"MPEG-4 part 2", home() / "mpeg4.mov", "its video is mpeg4"},
        {"Motion-JPEG", home() / "mjpeg.mov", "its video is mjpeg"},
        {"HEVC 8192x64", home() / "hevc.mov", "its video is hevc"},
        {"H.264 8192x64", home() / "large.mov", "8192x64"},
        {"H.264 of 10 s", home() / "long.mov", "longer than"},
        {"H.264 4:4:4", home() / "yuv444.mov", "not 8-bit 4:2:0"},
        {"sound only", home() / "sound.mov", "no video track"},
        {"sound of another codec", home() / "pcm.mov", "not AAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<void> checked = av::checkLivePhotoMovie(c.path);
        ASSERT_FALSE(checked.ok());
        // The error must contain both the path and the expected reason, so a refusal for the wrong
        // cause fails the case.
        EXPECT_NE(checked.error().message.find(c.path.string()), std::string::npos) << checked.error().message;
        EXPECT_NE(checked.error().message.find(c.why), std::string::npos) << checked.error().message;
    }
}

}
