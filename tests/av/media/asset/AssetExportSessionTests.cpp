/*
 * Tests for the export session on movies that the fixtures write into a temporary home. The cases
 * cover passthrough joining of a composition, trimming, re-encoding through a video composition,
 * and refused or failed exports. Each case checks the output by its duration, its tracks and the
 * colour indexes that readVideoFrames decodes. exportAndWait starts the export and blocks on a
 * semaphore until the completion runs, up to the hang limit.
 */
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/av/media/asset/Composition.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

namespace assetexportsessiontests {

using namespace av;

namespace {

class AssetExportSessionTest : public TempHome {
protected:
    // Runs the export and waits for its completion.
    AssetExportSession::Status exportAndWait(AssetExportSession& session)
    {
        dispatch::Semaphore done;
        session.exportAsynchronously([&done] { done.signal(); });
        // On timeout the expectation fails and the status is returned as it stands.
        EXPECT_TRUE(done.wait(hangLimit));
        return session.status();
    }
};

// Frames of 64 x 48 whose left half has frame i's colour and whose right half that of i + 20, ten a second.
std::filesystem::path writeHalvesMovie(const std::filesystem::path& path, int frames)
{
    auto writer = AssetWriter::create(path);
    EXPECT_TRUE(writer.ok());
    auto input = AssetWriterInput::createVideo({.width = 64, .height = 48});
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input);
    (*writer)->addInput(input);
    EXPECT_TRUE((*writer)->startWriting());
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    for (int i = 0; i < frames; ++i) {
        // Created directly rather than from the adaptor's pool, so each pixel is written by hand
        // below.
        auto frame = PixelBuffer::create(64, 48, PixelFormat::BGRA32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // BGRA has 4 bytes a pixel, and rows may be padded, so the row offset uses
                // bytesPerRow.
                uint8_t* pixel = frame->baseAddress() + size_t(y) * frame->bytesPerRow() + size_t(x) * 4;
                // pixel[0..2] are B, G, R, the order colourForIndex fills. The left 32 columns get
                // index i and the right 32 get i + 20.
                fixtures::colourForIndex(x < 32 ? i : i + 20, pixel[0], pixel[1], pixel[2]);
                pixel[3] = 255;
            }
        // Frame i at i/10 s.
        EXPECT_TRUE(adaptor->appendPixelBuffer(*frame, MediaTime::make(i, 10)));
    }
    input->markAsFinished();
    EXPECT_EQ(fixtures::finishAndWait(**writer), AssetWriter::Status::Completed);
    return path;
}

// Consecutive integers from `from`. For example, sequence(12, 10) is 12 to 21.
std::vector<int> sequence(int from, int count)
{
    std::vector<int> values(count);
    std::iota(values.begin(), values.end(), from);
    return values;
}

}

TEST_F(AssetExportSessionTest, JoiningTwoMoviesKeepsEveryFrameAndTheTotalDuration)
{
    for (VideoCodec codec : {VideoCodec::JPEG, VideoCodec::H264}) {
        SCOPED_TRACE(codec == VideoCodec::JPEG ? "Motion-JPEG" : "H.264");
        std::string name = codec == VideoCodec::JPEG ? "mjpeg" : "h264";
        // 10 frames at 10 fps last 1 s. The second movie's 6 frames last 0.6 s and continue the
        // colour indexes from 10.
        fixtures::MovieOptions first{.codec = codec, .frames = 10, .trackTimescale = 1000};
        fixtures::MovieOptions second{.codec = codec, .frames = 6, .firstIndex = 10, .trackTimescale = 1000};
        auto firstAsset = Asset::create(fixtures::writeMovie(home() / (name + "-1.mov"), first));
        auto secondAsset = Asset::create(fixtures::writeMovie(home() / (name + "-2.mov"), second));

        auto composition = MutableComposition::create();
        // The new track is given ID 1001, which the joined file is expected to keep.
        auto track = composition->addMutableTrack(MediaType::Video, 1001);
        for (auto& asset : {firstAsset, secondAsset}) {
            auto source = asset->tracksWithMediaType(MediaType::Video).at(0);
            // Inserting at the track's current end appends each movie after the last.
            ASSERT_TRUE(track->insertTimeRange({MediaTime::zero(), asset->duration()}, *source, track->end()).ok());
        }
        auto session = AssetExportSession::create(composition, AssetExportSession::presetPassthrough);
        ASSERT_TRUE(session);
        session->setOutputPath(home() / (name + "-joined.mov"));
        session->setOutputFileType(session->supportedFileTypes().front());
        ASSERT_EQ(exportAndWait(*session), AssetExportSession::Status::Completed) << session->error().message;
        EXPECT_EQ(session->progress(), 1.0f);

        auto joined = Asset::create(session->outputPath());
        // 1 s + 0.6 s = 1600/1000.
        EXPECT_EQ(joined->duration(), MediaTime::make(1600, 1000));
        EXPECT_EQ(joined->tracks().at(0)->trackID(), 1001);
        auto frames = fixtures::readVideoFrames(session->outputPath());
        EXPECT_EQ(fixtures::indexesOf(frames), sequence(0, 16));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].time, MediaTime::make(int64_t(i) * 100, 1000)) << "frame " << i;
    }
}

TEST_F(AssetExportSessionTest, TrimKeepsItsFirstAndLastFrameAndItsLength)
{
    // H.264 has one key frame, at 0, and reorders frames: the cut starts inside a group of pictures and its last
    // frames refer to frames after the end.
    for (VideoCodec codec : {VideoCodec::JPEG, VideoCodec::H264}) {
        SCOPED_TRACE(codec == VideoCodec::JPEG ? "Motion-JPEG" : "H.264");
        std::string name = codec == VideoCodec::JPEG ? "mjpeg" : "h264";
        auto source = fixtures::writeMovie(home() / (name + ".mov"),
                                           {.codec = codec, .frames = 30, .trackTimescale = 1000, .withAudio = true});
        auto session = AssetExportSession::create(Asset::create(source), AssetExportSession::presetPassthrough);
        ASSERT_TRUE(session);
        session->setOutputPath(home() / (name + "-cut.mov"));
        // From 1.2 s for 1.0 s covers frames 12 to 21 of the 30.
        session->setTimeRange({MediaTime::make(1200, 1000), MediaTime::make(1000, 1000)});
        ASSERT_EQ(exportAndWait(*session), AssetExportSession::Status::Completed) << session->error().message;

        auto cut = Asset::create(session->outputPath());
        // The audio track is cut to the same length and kept.
        EXPECT_EQ(cut->duration(), MediaTime::make(1000, 1000));
        EXPECT_EQ(cut->tracksWithMediaType(MediaType::Audio).size(), 1u);
        auto frames = fixtures::readVideoFrames(session->outputPath());
        EXPECT_EQ(fixtures::indexesOf(frames), sequence(12, 10));
        ASSERT_FALSE(frames.empty());
        // Times start again at 0, so the tenth frame of the cut is at 0.9 s.
        EXPECT_EQ(frames.back().time, MediaTime::make(900, 1000));
    }
}

TEST_F(AssetExportSessionTest, RefusesWhatItCannotExport)
{
    auto mjpeg = Asset::create(fixtures::writeMovie(home() / "a.mov", {.codec = VideoCodec::JPEG}));
    auto h264 = Asset::create(fixtures::writeMovie(home() / "b.mov", {.codec = VideoCodec::H264}));
    // For this Motion-JPEG movie, create returns nothing with the 1920x1080 preset.
    EXPECT_FALSE(AssetExportSession::create(mjpeg, AssetExportSession::preset1920x1080));

    // Movies stored in different formats cannot be joined without re-encoding.
    auto composition = MutableComposition::create();
    auto track = composition->addMutableTrack(MediaType::Video);
    for (auto& asset : {mjpeg, h264}) {
        auto source = asset->tracks().at(0);
        ASSERT_TRUE(track->insertTimeRange(source->timeRange(), *source, track->end()).ok());
    }
    auto session = AssetExportSession::create(composition, AssetExportSession::presetPassthrough);
    session->setOutputPath(home() / "mixed.mov");
    EXPECT_EQ(exportAndWait(*session), AssetExportSession::Status::Failed);
    EXPECT_FALSE(session->error().message.empty());
    // A failed export leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(home() / "mixed.mov"));

    // An existing output file is kept, and the export fails.
    auto again = AssetExportSession::create(mjpeg, AssetExportSession::presetPassthrough);
    again->setOutputPath(home() / "b.mov");
    EXPECT_EQ(exportAndWait(*again), AssetExportSession::Status::Failed);
    // The file at the output path is left untouched and still plays.
    EXPECT_TRUE(Asset::create(home() / "b.mov")->isPlayable());

    // Cancelled before it ran: nothing is written and the completion still comes.
    auto cancelled = AssetExportSession::create(mjpeg, AssetExportSession::presetPassthrough);
    cancelled->setOutputPath(home() / "never.mov");
    cancelled->cancelExport();
    // Cancelling first still calls the completion, so exportAndWait does not hang.
    EXPECT_EQ(exportAndWait(*cancelled), AssetExportSession::Status::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(home() / "never.mov"));
}

TEST_F(AssetExportSessionTest, AMovieWhoseSamplesCannotBeReadIsAFailedExport)
{
    // Found by fuzzing: a live-photo movie with most of its media data and the start of its header zeroed. Its
    // one track opens, yet no sample of it can be read.
    const char* source = std::getenv("ZENTRIX_SOURCE_DIR");
    // The movie is a file in the source tree, located through this variable.
    ASSERT_NE(source, nullptr) << "run through ctest, which tells the tests where the sources are";
    auto path = std::filesystem::path(source) / "fuzz/regressions/movie_open/unreadable-samples.mov";
    auto asset = Asset::create(path);
    // The asset opens and shows its one track, so the failure can only come during export.
    ASSERT_EQ(asset->tracks().size(), 1u);
    auto session = AssetExportSession::create(asset, AssetExportSession::presetPassthrough);
    session->setOutputPath(home() / "copy.mov");
    EXPECT_EQ(exportAndWait(*session), AssetExportSession::Status::Failed);
    // The error message names the cause with the words "no sample".
    EXPECT_NE(session->error().message.find("no sample"), std::string::npos) << session->error().message;
    EXPECT_FALSE(std::filesystem::exists(home() / "copy.mov"));
}

// The highest-quality preset draws each frame through the video composition: here the right half of the stored
// frame, over a part of the movie whose start becomes time zero.
TEST_F(AssetExportSessionTest, AVideoCompositionDrawsTheChosenPartOfEachFrame)
{
    auto asset = Asset::create(writeHalvesMovie(home() / "halves.mov", 6));
    auto session = AssetExportSession::create(asset, AssetExportSession::presetHighestQuality);
    ASSERT_TRUE(session);
    VideoComposition composition;
    // Only the 32-column right half is drawn.
    composition.renderSize = {32, 48};
    VideoCompositionInstruction instruction;
    instruction.timeRange = {MediaTime::zero(), MediaTime::make(6, 10)};
    auto layer = VideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(*asset->tracks()[0]);
    // Shifting left by 32 moves the right half into the render area from time zero on.
    layer.setTransform(AffineTransform::translation(-32, 0), MediaTime::zero());
    instruction.layerInstructions.push_back(layer);
    composition.instructions.push_back(instruction);
    session->setVideoComposition(composition);
    // From 0.2 s for 0.3 s covers frames 2, 3 and 4. Their right halves carry indexes 22, 23 and
    // 24, and their times become 0, 0.1 and 0.2 s.
    session->setTimeRange({MediaTime::make(2, 10), MediaTime::make(3, 10)});
    session->setOutputPath(home() / "right.mov");
    ASSERT_EQ(exportAndWait(*session), AssetExportSession::Status::Completed) << session->error().message;

    auto exported = Asset::create(home() / "right.mov");
    ASSERT_EQ(exported->tracks().size(), 1u);
    // The natural size follows the render size, not the 64 × 48 source.
    EXPECT_EQ(exported->tracks()[0]->naturalSize(), (Size{32, 48}));
    const auto frames = fixtures::readVideoFrames(home() / "right.mov");
    EXPECT_EQ(fixtures::indexesOf(frames), (std::vector<int>{22, 23, 24}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].time, MediaTime::zero());
    EXPECT_NEAR(frames[2].time.seconds(), 0.2, 1e-3);

    // Without a composition the frames keep their size and turn, and the sound comes along.
    auto turned = Asset::create(
        fixtures::writeMovie(home() / "turned.mov",
                             {.frames = 5,
                              .transform = AffineTransform::translation(48, 0).rotated(3.14159265358979 / 2),
                              .withAudio = true}));
    auto plain = AssetExportSession::create(turned, AssetExportSession::presetHighestQuality);
    plain->setOutputPath(home() / "plain.mov");
    ASSERT_EQ(exportAndWait(*plain), AssetExportSession::Status::Completed) << plain->error().message;
    auto copy = Asset::create(home() / "plain.mov");
    ASSERT_EQ(copy->tracksWithMediaType(MediaType::Audio).size(), 1u);
    auto video = copy->tracksWithMediaType(MediaType::Video).at(0);
    // The stored size stays 64 × 48. The rotation stays in the track's preferred transform, with
    // its 48-pixel translation.
    EXPECT_EQ(video->naturalSize(), (Size{64, 48}));
    EXPECT_NEAR(video->preferredTransform().tx, 48, 1e-6);
    // The movie options default to 10 fps, so the 5 frames carry indexes 0 to 4.
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(home() / "plain.mov")), sequence(0, 5));

    // Coding again takes an asset: a composition of stretches is exported as stored only.
    EXPECT_FALSE(AssetExportSession::create(MutableComposition::create(), AssetExportSession::presetHighestQuality));
}

}
