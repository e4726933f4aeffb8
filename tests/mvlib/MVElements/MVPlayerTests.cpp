/*
 * Drives MVPlayer against a generated one-second movie of ten frames, 64 x 48, while the main run
 * loop runs on a manual clock so playback time moves only when a test advances it. The fixture's
 * load() writes the movie again, makes a new player with a shared Recorder as its delegate and
 * autoplay off, and waits for the loaded report. Tests cover loading and failed loads, which
 * request wins when loads follow each other, trim limits on play and seeks, the range rates are
 * kept to, the size a movie may have to be convertable, and whether the preview or the unfiltered
 * player layer is shown. They also cover thumbnail capture through FilterManager and the geometry
 * of a movie turned a quarter round. A frame's index is read back from the colour at the centre of
 * a preview frame or a rendered image.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/av/media/playback/Player.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/av/media/playback/PlayerLayer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/gl/GLDrawable.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/drawing/Renderer.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorInvertFilter.h"
#include "src/Classes/MVLib/Lumio/Outputs/LumioView.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"

namespace mvplayertests {

namespace {

// Records every delegate call, so a test compares whole sequences: the vector of load results
// shows how many loads reported and in what order.
struct Recorder : MVPlayerDelegate {
    std::vector<bool> loaded;
    std::vector<float> progress;
    int stateChanges = 0;
    int thumbs = 0;
    // One entry per load that reported, true for a movie that could be read.
    void playerVideoLoaded(MVPlayer&, bool ok) override { loaded.push_back(ok); }
    void playerProgressChanged(MVPlayer&, float value) override { progress.push_back(value); }
    void playerStateChanged(MVPlayer&) override { ++stateChanges; }
    void gotFiltersPreviewThumb(MVPlayer&) override { ++thumbs; }
};

// A one-second movie of ten frames (frame i one flat colour that encodes i) as "input.mov" in the home's tmp
// folder, played on the run loop's manual clock.
class MVPlayerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The manual clock keeps playback still until advance(), so time checks can be exact, such
        // as 0.25 + 0.2 = 0.45.
        dispatch::RunLoop::main().useManualClock();
    }
    void TearDown() override
    {
        // The player goes before the shared FilterManager is destroyed, and whatever they queued
        // is drained before the real clock comes back.
        player.reset();
        FilterManager::destroyInstance();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    static std::filesystem::path input() { return paths::tmp() / "input.mov"; }

    // A player of the movie at the default place, loaded, not playing.
    void load(const fixtures::MovieOptions& options = {})
    {
        player.reset();
        // The old file is removed first, so writeMovie never writes over a movie that a player
        // still holds open.
        std::filesystem::remove(input());
        fixtures::writeMovie(input(), options);
        player = MVPlayer::create();
        player->setDelegate(recorder);
        // With autoplay off every test starts paused and decides for itself when to play.
        player->setAutoPlay(false);
        player->load();
        // Waits for the first loaded report, success or not; the tests then read whether it was
        // true.
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->loaded.empty(); }));
    }
    // Time of the platform player underneath, which can differ from the progress MVPlayer reports
    // while a seek is held back.
    double playerSeconds() const { return player->player()->currentTime().seconds(); }
    // The frame index the preview shows at its centre, read through the invert filter.
    int invertedIndexShown() const
    {
        GLDrawable::Frame frame = player->previewView()->drawable()->presentedFrame();
        // Byte offset of the centre pixel, four bytes per pixel: for 64 x 48 it is (24 * 64 + 32)
        // * 4 = 6272.
        const uint8_t* p =
            frame.rgba.data() + (size_t(frame.height / 2) * size_t(frame.width) + size_t(frame.width / 2)) * 4;
        // Each of red, green and blue is taken from 255 to undo the invert filter, then packed as
        // opaque 0xRRGGBB for the fixture's index lookup.
        return fixtures::indexFromPixel(0xff000000u | uint32_t(255 - p[0]) << 16 | uint32_t(255 - p[1]) << 8
                                        | uint32_t(255 - p[2]));
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<MVPlayer> player;
};

int centreIndex(const Image& image)
{
    // Reads the centre without inversion, for images that did not pass through the filter.
    const Bitmap& bitmap = **image.bitmap();
    const uint8_t* p = bitmap.pixel(bitmap.width / 2, bitmap.height / 2);
    return fixtures::indexFromPixel(0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]));
}

}

TEST_F(MVPlayerTest, LoadsTheMovieInTheTemporaryFolderAndRefusesOneThatDoesNotRead)
{
    load();
    EXPECT_EQ(recorder->loaded, std::vector<bool>{true});
    EXPECT_TRUE(player->loaded());
    EXPECT_DOUBLE_EQ(player->videoDuration(), 1.0);
    // Ten frames over one second of 64 x 48 pictures, loaded without playing because autoplay is
    // off.
    EXPECT_EQ(player->videoSize(), (Size{64, 48}));
    EXPECT_FALSE(player->isPlaying());

    // The same player loads the same path again, now holding text, and must report false and drop
    // the movie it had.
    std::ofstream(input(), std::ios::trunc) << "not a movie";
    recorder->loaded.clear();
    player->load();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->loaded.empty(); }));
    EXPECT_EQ(recorder->loaded, std::vector<bool>{false});
    EXPECT_FALSE(player->loaded());
    // With no movie loaded a seek to halfway leaves the player at 0.
    player->setProgress(0.5f);
    EXPECT_DOUBLE_EQ(playerSeconds(), 0.0) << "nothing moves until a movie is loaded";
}

TEST_F(MVPlayerTest, AutoPlayStartsAtOnceAndAMissingMovieIsReported)
{
    fixtures::writeMovie(input());
    player = MVPlayer::create();
    player->setDelegate(recorder);
    player->load();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->loaded.empty(); }));
    // Autoplay is on by default, so the player plays at rate 1 as soon as the movie has loaded.
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(player->player()->rate(), 1.0f);

    player->setVideoURL(home() / "missing.mov");
    recorder->loaded.clear();
    player->load();
    // The stop happens at once, before the missing movie has been found to be missing.
    EXPECT_FALSE(player->isPlaying()) << "a new load stops the old movie";
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->loaded.empty(); }));
    EXPECT_EQ(recorder->loaded, std::vector<bool>{false});
    // play() returns false while nothing is loaded.
    EXPECT_FALSE(player->play());
}

// The last request wins: a load withdrawn at once by unload, or followed by another load, neither plays nor reports
// when its movie is read; the delegate hears the last load alone.
TEST_F(MVPlayerTest, OnlyTheLastLoadOrUnloadIsActedOn)
{
    fixtures::writeMovie(input());
    const std::filesystem::path missing = home() / "missing.mov";
    struct Case {
        const char* name;
        std::function<void(MVPlayer&)> requests;
        std::vector<bool> heard;
        bool playing;
    };
    // Each case names its requests, the load results the delegate must hear, and whether the
    // player must then be loaded and playing; in all three the two match.
    const std::vector<Case> cases{
        {"load, then unload", [](MVPlayer& p) { p.load(), p.unload(); }, {}, false},
        {"load, then load of a missing movie",
         [&](MVPlayer& p) { p.load(), p.setVideoURL(missing), p.load(); },
         {false},
         false},
        {"load of a missing movie, then load",
         [&](MVPlayer& p) { p.setVideoURL(missing), p.load(), p.setVideoURL(input()), p.load(); },
         {true},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = std::make_shared<Recorder>();
        player = MVPlayer::create();
        player->setDelegate(recorder);
        // All requests are made back to back, with no run loop turn between them, so the earlier
        // ones are still being read when the last arrives.
        c.requests(*player);
        // Every movie asked for has been read, and what each read sent the main queue has run.
        ASSERT_TRUE(dispatch::waitUntilGlobalQueuesIdle(hangLimit));
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(recorder->loaded, c.heard);
        EXPECT_EQ(player->isPlaying(), c.playing);
        EXPECT_EQ(player->loaded(), c.playing);
    }
}

TEST_F(MVPlayerTest, PlayAtTheTrimEndStartsAgainFromTheTrimStart)
{
    load();
    // The trim starts at a quarter, and progress 1.0 puts the player at the movie's end, past the
    // trim.
    player->setStartPos(0.25f);
    player->setProgress(1.0f);
    dispatch::RunLoop::main().drain();
    ASSERT_DOUBLE_EQ(playerSeconds(), 1.0);

    // Play from the end goes back to the trim start, 0.25 s, and then moves 0.2 s in 0.2 s of
    // clock at rate 1.
    EXPECT_TRUE(player->play());
    EXPECT_DOUBLE_EQ(playerSeconds(), 0.25);
    EXPECT_FLOAT_EQ(player->progress(), 0.25f);
    dispatch::RunLoop::main().advance(0.2);
    EXPECT_NEAR(playerSeconds(), 0.45, 1e-6);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(MVPlayerTest, RateIsKeptWithinHalfAndDoubleAndOnlyStoredWhilePaused)
{
    load();
    // While paused, the wanted rate of 4 is kept as asked, but the platform player stays at 0
    // until play, when it gets 2.
    player->setRate(4);
    EXPECT_FLOAT_EQ(player->rate(), 4);
    EXPECT_FLOAT_EQ(player->player()->rate(), 0) << "paused: only the wanted rate changes";
    player->play();
    EXPECT_FLOAT_EQ(player->player()->rate(), 2);

    struct Case {
        float wanted, played;
    };
    // Wanted rates are kept between 0.5 and 2 when played (0.25 becomes 0.5, 2.5 becomes 2), while
    // rate() still reports the wanted value.
    for (Case c : std::initializer_list<Case>{{0.25f, 0.5f}, {1.5f, 1.5f}, {2.5f, 2}}) {
        player->setRate(c.wanted);
        EXPECT_FLOAT_EQ(player->player()->rate(), c.played) << "wanted " << c.wanted;
        EXPECT_FLOAT_EQ(player->rate(), c.wanted);
    }
    player->pause();
    player->setRate(1);
    EXPECT_FLOAT_EQ(player->player()->rate(), 0);
}

TEST_F(MVPlayerTest, SeeksStayWithinTheTrimAndQuickOnesEndInOneFurtherSeekToTheLast)
{
    load();
    std::vector<double> moves;
    // The 100-second interval is far beyond the one-second movie, so what reaches moves here are
    // the calls the expectations below show to come from seeks.
    player->player()->addPeriodicTimeObserver(MediaTime::make(100, 1),
                                              [&](const MediaTime& time) { moves.push_back(time.seconds()); });
    // The calls made on adding the observer are run and discarded before counting.
    dispatch::RunLoop::main().drain();
    moves.clear();

    player->setEndPos(0.8f);
    // With the trim end at 0.8, progress 1.2 is kept to 0.8 in both the player time and
    // progress().
    player->setProgress(1.2f);
    EXPECT_DOUBLE_EQ(playerSeconds(), 0.8);
    EXPECT_FLOAT_EQ(player->progress(), 0.8f);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(moves, std::vector<double>{0.8});

    moves.clear();
    // The seek to 0.2 is under way, so 0.3, 0.4 and 0.5 only update progress; when it ends a
    // single further seek goes to the last of them, 0.5.
    player->setProgress(0.2f);
    for (float quick : {0.3f, 0.4f, 0.5f})
        player->setProgress(quick);
    EXPECT_DOUBLE_EQ(playerSeconds(), 0.2) << "no seek while one is under way";
    EXPECT_FLOAT_EQ(player->progress(), 0.5f);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(moves, (std::vector<double>{0.2, 0.5}));

    player->setProgress(0.6f);
    // Progress 0 seeks at once although the seek to 0.6 has not ended, and after draining the
    // player is still at 0.
    player->setProgress(0);
    EXPECT_DOUBLE_EQ(playerSeconds(), 0.0) << "0 seeks even while a seek is under way";
    moves.clear();
    dispatch::RunLoop::main().drain();
    EXPECT_DOUBLE_EQ(playerSeconds(), 0.0);
}

TEST_F(MVPlayerTest, PlayStopsAtTheTrimEndAndRewindsWithOrWithoutADelegate)
{
    struct Case {
        const char* what;
        float endPos;
        bool withDelegate;
    };
    for (Case c : std::initializer_list<Case>{
             {"trim end, no delegate", 0.5f, false},
             {"trim end, a delegate", 0.5f, true},
             {"movie end, no delegate", 1.0f, false},
         }) {
        SCOPED_TRACE(c.what);
        recorder = std::make_shared<Recorder>();
        load();
        if (!c.withDelegate)
            player->setDelegate({});
        player->setStartPos(0.1f);
        player->setEndPos(c.endPos);
        player->setProgress(0.1f);
        dispatch::RunLoop::main().drain();
        ASSERT_TRUE(player->play());
        // Time is advanced just past the trim end, e.g. 0.5 - 0.1 + 0.05 = 0.45 s, so play has
        // reached it and must have stopped and gone back to the trim start, 0.1.
        dispatch::RunLoop::main().advance(c.endPos - 0.1 + 0.05);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_DOUBLE_EQ(playerSeconds(), 0.1);
        EXPECT_FLOAT_EQ(player->progress(), 0.1f);
        dispatch::RunLoop::main().advance(0.5);
        EXPECT_DOUBLE_EQ(playerSeconds(), 0.1) << "stays stopped";
        if (c.withDelegate) {
            // Two state changes are counted from this case's load onward, by the recorder made for
            // this case.
            EXPECT_EQ(recorder->stateChanges, 2);
        }
    }
}

TEST_F(MVPlayerTest, ConvertableUpTo1080By1920EitherWay)
{
    struct Case {
        int width, height;
        bool convertable;
    };
    // Either orientation of 1920 x 1080 is allowed; 1088 x 1920 fails by 8 on the short side, 3840
    // x 2160 on both.
    for (Case c : std::initializer_list<Case>{
             {3840, 2160, false}, {1920, 1080, true}, {1080, 1920, true}, {1088, 1920, false}}) {
        recorder = std::make_shared<Recorder>();
        load({.codec = av::VideoCodec::JPEG, .width = c.width, .height = c.height, .frames = 1});
        EXPECT_EQ(player->convertable(), c.convertable) << c.width << " x " << c.height;
    }
}

TEST_F(MVPlayerTest, FramesReachThePreviewFilteredAndTheUnfilteredPictureShowsWhenFilteringIsOff)
{
    load();
    player->setFilter(makeLumio<LumioColorInvertFilter>());
    // At 0.5 s of a ten-frames-a-second movie the preview shows frame 5, inverted by the filter.
    player->setProgress(0.5f);
    EXPECT_EQ(invertedIndexShown(), 5);

    // The overlay's unfiltered picture lies over the filtered one only while filtering is off.
    auto centreOfPreview = [&] { return centreIndex(ui::Renderer::renderView(*player->previewView(), 1)); };
    // While filtering is on, the unfiltered player layer is hidden.
    EXPECT_TRUE(player->playerLayer()->isHidden());
    player->setShowFiltered(false);
    EXPECT_FALSE(player->playerLayer()->isHidden());
    EXPECT_EQ(centreOfPreview(), 5);

    // Seeks while unfiltered leave the framer alone; filtering on again shows the frame the player is at.
    player->setProgress(0.2f);
    dispatch::RunLoop::main().drain();
    player->setShowFiltered(true);
    EXPECT_EQ(invertedIndexShown(), 2);

    player->play();
    dispatch::RunLoop::main().advance(0.35);
    // From 0.2 s, 0.35 s of play reaches 0.55 s, so frame 6 is the first frame at or after it.
    EXPECT_EQ(invertedIndexShown(), 6) << "the framer keeps up with play (a frame at or after the player's time)";
}

TEST_F(MVPlayerTest, ThumbnailSourceIsTheUnfilteredFrameCoveringTheThumbSize)
{
    load();
    player->setFilter(makeLumio<LumioColorInvertFilter>());
    player->setProgress(0.3f);
    // The thumbnail source is taken at 0.3 s, frame 3, and reaches FilterManager once the delegate
    // hears gotFiltersPreviewThumb.
    player->getFiltersPreviewImages();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return recorder->thumbs == 1; }));

    const Image thumb = FilterManager::instance().clearThumb();
    ASSERT_TRUE(thumb);
    // 100 x 100 points in pixels, covered by a 64 x 48 frame: 400 x 300 at scale 3.
    const double side = 100 * ui::Screen::main().scale();
    EXPECT_EQ(thumb.size(), (Size{std::round(side * 64 / 48), side}));
    // The thumbnail reads as frame 3 without inversion, so it was taken before the filter.
    EXPECT_EQ(centreIndex(thumb), 3);

    player->setProgress(0.4f);
    // After the capture the preview is filtered again, so frame 4 comes back inverted.
    EXPECT_EQ(invertedIndexShown(), 4) << "the filter is back in the graph";
}

TEST_F(MVPlayerTest, ThumbnailSourceIsThePlaceholderWithoutAPlayableMovie)
{
    // No movie is loaded, so the thumbnail must come from the placeholder.
    player = MVPlayer::create();
    player->setDelegate(recorder);
    player->getFiltersPreviewImages();
    // The placeholder thumbnail arrives after 0.05 s and by 0.11 s of clock, not at once.
    dispatch::RunLoop::main().advance(0.05);
    EXPECT_EQ(recorder->thumbs, 0);
    dispatch::RunLoop::main().advance(0.06);
    EXPECT_EQ(recorder->thumbs, 1);
    EXPECT_TRUE(FilterManager::instance().clearThumb());
}

TEST_F(MVPlayerTest, GeometryAndThumbnailFollowTheMovieTurnedUpright)
{
    load();
    EXPECT_EQ(player->previewView()->inputImageSize(), (Size{64, 48}));
    // Stored 64 x 48, shown a quarter turn round: 48 x 64. The same player loads it, so the filter must not keep
    // the processing size of the movie before.
    std::filesystem::remove(input());
    // The quarter-turn transform with a 48 translation makes the stored 64 x 48 movie show upright
    // as 48 x 64.
    fixtures::writeMovie(input(), {.transform = {0, 1, -1, 0, 48, 0}});
    recorder->loaded.clear();
    player->load();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->loaded.empty(); }));
    EXPECT_EQ(player->videoSize(), (Size{48, 64}));
    EXPECT_EQ(player->previewView()->inputImageSize(), (Size{48, 64}));
    EXPECT_FLOAT_EQ(player->getVideoAspect(), 0.75f);
    // In a 100-high area a 0.75 aspect gives 75 wide, and (100 - 75) / 2 = 12.5 centres it.
    EXPECT_EQ(player->getVideoBounds(), Rect(12.5, 0, 75, 100));
    const double scale = ui::Screen::main().scale();
    EXPECT_EQ(player->getOptimalProcessingSize(), (Size{48, 64})) << "never above the movie's own size";
    player->previewView()->setFrame(Rect(0, 0, 20, 20));
    // A 20 x 20 view fits a 0.75 aspect as 15 x 20 points; times the screen scale, each side is
    // kept to the movie's own 48 x 64, e.g. 30 x 40 at scale 2.
    EXPECT_EQ(player->getOptimalProcessingSize(), (Size{std::min(48.0, 15 * scale), std::min(64.0, 20 * scale)}));

    player->getFiltersPreviewImages();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return recorder->thumbs == 1; }));
    const double side = 100 * scale;
    // Upright, the movie is taller than wide, so the thumb is 100 points wide in pixels and side *
    // 64 / 48, rounded, high.
    EXPECT_EQ(FilterManager::instance().clearThumb().size(), (Size{side, std::round(side * 64 / 48)}));
}

}
