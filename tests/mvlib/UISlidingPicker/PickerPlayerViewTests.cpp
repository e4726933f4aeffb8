/*
 * Drives the movie player view with small generated movies in a temporary home folder, and records
 * each time the view tells its delegate that playback stopped, on the main run loop's clock. The
 * tests advance that clock to check when a stop is reported, that a replaced or stopped movie is
 * not reported, and that a video output attaches only while a movie is loaded. A last test checks
 * that the elements holder lets touches on its empty area fall through to the view beneath it.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/AVPlayerView.h"

#include "platform/ui/events/EventInjector.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiTest.h"

#include <fstream>

namespace pickerplayerviewtests {

using namespace ui;

namespace {

struct Stops : AVPlayerViewDelegate {
    std::vector<double> at;
    // Times come from the main run loop, which advance() moves, so they are exact simulated
    // seconds.
    void playerViewDidStopPlaying(AVPlayerView&) override { at.push_back(dispatch::RunLoop::main().now()); }
};

class PickerPlayerViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        home.SetUp();
        view = std::make_shared<AVPlayerView>(Rect{0, 0, 100, 100});
        view->setDelegate(stops);
    }
    void TearDown() override
    {
        // The view and its player go first, before the temporary folder holding the movies is
        // removed.
        view.reset();
        home.TearDown();
        UiTest::TearDown();
    }
    std::filesystem::path movie(int frames)
    {
        auto path = home.path() / ("m" + std::to_string(frames) + ".mov");
        // Each frame count is written once per test home; at 10 frames a second, 10 frames play
        // for 1 s and 5 frames for 0.5 s.
        if (!std::filesystem::exists(path))
            fixtures::writeMovie(path, {.frames = frames, .framesPerSecond = 10});
        return path;
    }
    struct Home : TempHome {
        // With TestBody overridden empty, Home serves only for its SetUp, TearDown and folder,
        // which the fixture calls around each test.
        void TestBody() override {}
        using TempHome::SetUp;
        using TempHome::TearDown;
        std::filesystem::path path() const { return home(); }
    } home;
    std::shared_ptr<AVPlayerView> view;
    std::shared_ptr<Stops> stops = std::make_shared<Stops>();
};

}

TEST_F(PickerPlayerViewTest, AFileThatIsNoMovieIsReportedStoppedAMomentLater)
{
    auto notMovie = home.path() / "note.txt";
    std::ofstream(notMovie) << "hello";
    view->playVideoWithURL("file://" + notMovie.string());
    // The text file gets no player item, yet the stop is reported only about 0.2 s later, not
    // during the call.
    EXPECT_EQ(view->player()->currentItem(), nullptr);
    advance(0.19);
    EXPECT_TRUE(stops->at.empty());
    advance(0.02);
    EXPECT_EQ(stops->at.size(), 1u);
}

TEST_F(PickerPlayerViewTest, OnlyTheLastMoviesEndIsReportedAndStoppingIsSilent)
{
    view->playVideoWithURL(movie(10).string());   // 1 s
    advance(0.3);
    view->playVideoWithURL(movie(5).string());   // 0.5 s, from its start
    advance(0.6);
    ASSERT_EQ(stops->at.size(), 1u);
    // The second movie starts at 0.3 s and lasts 0.5 s, ending at 0.8 s; the first movie's end at
    // 1.0 s is never reported.
    EXPECT_NEAR(stops->at[0], 0.8, 1e-6);
    advance(2);
    EXPECT_EQ(stops->at.size(), 1u);

    view->playVideoWithURL(movie(10).string());
    advance(0.2);
    // An explicit stop sets the rate to 0 and sends no stop report.
    view->stopPlaying();
    advance(3);
    EXPECT_EQ(stops->at.size(), 1u);
    EXPECT_EQ(view->player()->rate(), 0);
}

TEST_F(PickerPlayerViewTest, AnUnplayableFileReportedLateDoesNotStopTheMovieThatFollowed)
{
    view->playVideoWithURL((home.path() / "missing.mov").string());
    // The missing file's failure arrives after the next movie has started, and must not stop it.
    view->playVideoWithURL(movie(10).string());
    advance(0.5);
    EXPECT_TRUE(stops->at.empty());
    EXPECT_EQ(view->player()->rate(), 1);
}

TEST_F(PickerPlayerViewTest, AnAddedOutputGivesThePlayingMoviesFramesAndNeedsAMovie)
{
    auto output = av::PlayerItemVideoOutput::create();
    // With no movie loaded there is no item to attach the output to.
    EXPECT_FALSE(view->addOutput(output));
    view->playVideoWithURL(movie(10).string());
    ASSERT_TRUE(view->addOutput(output));
    advance(0.25);
    auto frame = output->copyPixelBufferForItemTime(view->player()->currentTime());
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->width(), 0);
}

TEST_F(UiTest, TouchesOnTheHoldersEmptyAreaReachTheViewBelow)
{
    auto below = std::make_shared<View>(Rect{0, 0, 300, 300});
    auto holder = std::make_shared<UIElementsHolderView>(Rect{0, 0, 300, 300});
    auto button = std::make_shared<View>(Rect{0, 0, 50, 50});
    holder->addSubview(button);
    window->addSubview(below);
    window->addSubview(holder);
    // (200, 200) is outside the button, so hit-testing passes over the holder and finds the view
    // below.
    EXPECT_EQ(EventInjector::viewAtScreenPoint({200, 200}), below.get());
    EXPECT_EQ(EventInjector::viewAtScreenPoint({20, 20}), button.get());
}

}
