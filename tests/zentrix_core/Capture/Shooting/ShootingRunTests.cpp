#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PlatformException.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"
#include "src/Classes/Keys.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_core/Capture/Shooting/ShootingDoubles.h"

namespace shootingruntests {

namespace {

class ShootingRunTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        UserDefaults::resetStandardUserDefaults();
        dispatch::RunLoop::main().useManualClock();
    }
    void TearDown() override
    {
        run.reset();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }
    void set(const char* key, int64_t value) { UserDefaults::standardUserDefaults().setInteger(value, key); }
    void makeRun(const std::string& machine = "iPhone15,2")
    {
        run.reset();
        state = std::make_unique<CaptureState>();
        state->currentDevice = machine;
        run = std::make_unique<ShootingRun>(host, *state);
    }
    // One photo behind the self-timer of this setting (1 to 4: 3, 5, 10 or 30 s), started.
    void startTimedPhoto(int64_t timer)
    {
        set(keys::shootingMode, ShootingRun::modeOnePhoto);
        set(keys::timer, timer);
        makeRun();
        run->Stop();
    }
    // The photo output answers the pending request: captured, then stored.
    void capture()
    {
        run->photoCaptured();
        run->checkForStopAndResume();
        --host.inFlight;
        ++host.storedPhotos;
        run->photoStored();
    }
    // The photo output captures each request as it is made while the run lasts, and the store keeps none yet.
    void captureWithoutStoring()
    {
        for (int step = 0; step < 100 && run->sessionRunning(); ++step) {
            while (host.requests > captured) {
                ++captured;
                run->photoCaptured();
                run->checkForStopAndResume();
            }
            dispatch::RunLoop::main().advance(0.01);
        }
    }
    // Captures every request as it is made, advancing the clock in small steps, until nothing is pending.
    void shootUntilIdle(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.01) {
            while (host.requests > captured) {
                ++captured;
                capture();
            }
            dispatch::RunLoop::main().advance(0.01);
        }
    }

    RecordingHost host;
    std::unique_ptr<CaptureState> state;
    std::unique_ptr<ShootingRun> run;
    int captured = 0;
};

TEST_F(ShootingRunTest, CountedRunsStopAtTheirCount)
{
    for (auto [mode, count] : std::vector<std::pair<int, int>>{{2, 1}, {3, 5}, {4, 10}, {5, 25}}) {
        SCOPED_TRACE(mode);
        host = RecordingHost{};
        captured = 0;
        set(keys::shootingMode, mode);
        makeRun();
        run->Stop();
        shootUntilIdle(2);
        EXPECT_EQ(host.requests, count);
        EXPECT_EQ(host.storedPhotos, count);
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_EQ(host.groupsOpened, 1);
    }
}

TEST_F(ShootingRunTest, DelayRunShootsAtItsDelayUntilStoppedAndKeepsEveryPhoto)
{
    set(keys::shootingMode, ShootingRun::modeContinuousWithDelay);
    makeRun();
    run->setDelayBetweenCaptures(0.5);
    run->Stop();
    shootUntilIdle(2.2);
    // Asked at 0, then 0.5 s after each capture.
    ASSERT_EQ(host.requests, 5);
    for (size_t i = 0; i < host.requestTimes.size(); ++i)
        EXPECT_NEAR(host.requestTimes[i], 0.5 * double(i), 0.011);
    run->Stop();
    EXPECT_FALSE(run->sessionRunning());
    shootUntilIdle(2);
    EXPECT_EQ(host.requests, 5);
    EXPECT_EQ(host.storedPhotos, 5);
    EXPECT_EQ(run->iCount(), 5);
}

TEST_F(ShootingRunTest, ADelaySetWhileTheScreenIsUpCountsFromTheNextRun)
{
    set(keys::shootingMode, ShootingRun::modeContinuousWithDelay);
    makeRun();
    UserDefaults::standardUserDefaults().setString("1/2 seconds", keys::delayString);
    run->Stop();
    shootUntilIdle(1.2);
    EXPECT_EQ(host.requests, 3);   // at 0, 0.5 and 1.0 s
    EXPECT_DOUBLE_EQ(run->delayBetweenCaptures(), 0.5);
    run->Stop();
}

TEST_F(ShootingRunTest, NoDelayAsksAtOnceButOldPhonesUseAShortTimer)
{
    set(keys::shootingMode, ShootingRun::modeContinuousWithDelay);
    makeRun();
    run->Stop();
    capture();
    EXPECT_EQ(host.requests, 2);   // from the capture callback itself

    host = RecordingHost{};
    makeRun("iPhone3,1");
    run->Stop();
    capture();
    EXPECT_EQ(host.requests, 1);
    dispatch::RunLoop::main().advance(0.05);
    EXPECT_EQ(host.requests, 2);
}

TEST_F(ShootingRunTest, DelayTimerFiresOnlyIfNothingHappenedSinceItWasSet)
{
    set(keys::shootingMode, ShootingRun::modeContinuousWithDelay);
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases = {
        {"another capture", [this] { run->photoCaptured(); }},
        {"run stopped", [this] { run->Stop(); }},
        {"resigned active", [this] { run->setValidImageCaptureCall(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        makeRun();
        run->setDelayBetweenCaptures(1);
        run->Stop();
        capture();   // schedules the delayed shot
        c.meanwhile();
        dispatch::RunLoop::main().advance(2);
        EXPECT_EQ(host.requests, 1);
    }
}

TEST_F(ShootingRunTest, SelfTimerCountsDownThenShoots)
{
    startTimedPhoto(4);
    dispatch::RunLoop::main().advance(29.5);
    EXPECT_EQ(host.requests, 0);
    EXPECT_EQ(run->countDown(), 1);
    EXPECT_TRUE(run->isCountingDown());
    dispatch::RunLoop::main().advance(0.5);
    EXPECT_EQ(host.requests, 1);
    EXPECT_FALSE(run->isCountingDown());
    ASSERT_EQ(host.countDownImages.size(), 30u);
    EXPECT_EQ(host.countDownImages.front(), "012-countdown-30.png");
    EXPECT_EQ(host.countDownImages[20], "012-countdown-10.png");
    EXPECT_EQ(host.countDownImages[21], "012-countdown-09.png");
    EXPECT_EQ(host.countDownImages.back(), "012-countdown-01.png");
}

TEST_F(ShootingRunTest, EveryCountDownPictureIsInTheBundle)
{
    for (int64_t seconds = 1; seconds <= 30; ++seconds)
        EXPECT_TRUE(ui::imageNamed(ShootingRun::countDownImageName(seconds))) << seconds;
}

TEST_F(ShootingRunTest, CancellingTheCountDownStopsTheRun)
{
    startTimedPhoto(1);
    dispatch::RunLoop::main().advance(1);
    run->cancelCountDown();
    EXPECT_FALSE(run->sessionRunning());
    dispatch::RunLoop::main().advance(5);
    EXPECT_EQ(host.requests, 0);
}

// Started by the shutter, or by the Capture at Launch shortcut, which starts the count-down without the shutter.
TEST_F(ShootingRunTest, ACountDownPausedByAnotherScreenStartsAgainOnItsReturnAndShootsOnce)
{
    for (const bool byShortcut : {false, true}) {
        SCOPED_TRACE(byShortcut ? "by the shortcut" : "by the shutter");
        host = RecordingHost{};
        set(keys::shootingMode, ShootingRun::modeOnePhoto);
        set(keys::timer, 1);
        makeRun();
        if (byShortcut)
            run->checkForCountDown();
        else
            run->Stop();
        dispatch::RunLoop::main().advance(1.5);
        ASSERT_TRUE(run->pauseForOtherScreen());   // Settings or More opens mid-count
        EXPECT_FALSE(run->isCountingDown());
        dispatch::RunLoop::main().advance(10);
        EXPECT_EQ(host.requests, 0);   // no shot while the other screen is up

        ASSERT_TRUE(run->resumeAfterOtherScreen());
        run->checkForCountDown();   // as the capture screen does when it is back
        EXPECT_EQ(run->countDown(), 3);
        dispatch::RunLoop::main().advance(3);
        EXPECT_EQ(host.requests, 1);
        dispatch::RunLoop::main().advance(5);
        EXPECT_EQ(host.requests, 1);
    }
}

// A Turbo run's shots are the frames it records: it asks for no still photo, whatever its mode and with a self-timer
// before it, though the delay between shots (none: a timer of 0 s) passes between two frames, and a counted run (one
// photo included) ends after its count of frames, or at the photo limit, which counts the recording's frames. The
// recorder is told both, so that it writes no frame past them.
TEST_F(ShootingRunTest, ATurboRunRecordsFramesAndTakesNoStillPhoto)
{
    constexpr int64_t unlimited = TurboFramesAllowed::unlimited;
    struct Case {
        int64_t mode, timer, limit;
        double delay;
        int64_t framesAllowed;   // in the take
        int64_t frames;          // recorded before the run ends, of 30 delivered
    };
    for (const Case& c :
         {Case{ShootingRun::modeOnePhoto, 0, 100, 0, 1, 1}, Case{ShootingRun::modeRunOf5, 0, 100, 0, 5, 5},
          Case{ShootingRun::modeRunOf10, 1, 100, 0, 10, 10}, Case{ShootingRun::modeRunOf25, 0, 100, 0, 25, 25},
          Case{ShootingRun::modeRunOf10, 0, 4, 0, 10, 4},
          Case{ShootingRun::modeContinuousWithDelay, 0, 100, 0.1, unlimited, 30}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", timer " + std::to_string(c.timer) + ", limit "
                     + std::to_string(c.limit));
        host = RecordingHost{};
        host.turboOn = true;
        set(keys::shootingMode, c.mode);
        set(keys::timer, c.timer);
        set(keys::photosLimit, c.limit);
        makeRun();
        run->setDelayBetweenCaptures(c.delay);
        run->Stop();
        dispatch::RunLoop::main().advance(double(c.timer) * 3);
        ASSERT_TRUE(host.recording);
        EXPECT_EQ(host.framesAllowed.inTake, c.framesAllowed);
        EXPECT_EQ(host.framesAllowed.inRecording, c.limit);
        int64_t frames = 0;
        for (; frames < 30 && run->sessionRunning(); ++frames) {
            ++host.storedPhotos;   // what the limit counts: the recording's frames
            run->turboFrameRecorded();
            dispatch::RunLoop::main().advance(0.3);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(host.requests, 0);
        EXPECT_EQ(run->sessionRunning(), c.mode == ShootingRun::modeContinuousWithDelay);
        EXPECT_EQ(host.recording, run->sessionRunning());
        run.reset();
    }
}

// A take the recorder refuses records nothing: its run ends as a failed one, whatever its mode, and the next press of
// the shutter starts a run again. A refusal that comes to no Turbo run going ends nothing.
TEST_F(ShootingRunTest, ARefusedTurboTakeEndsItsRunAsAFailedOne)
{
    for (int64_t mode : {ShootingRun::modeRunOf5, ShootingRun::modeContinuousWithDelay}) {
        SCOPED_TRACE(mode);
        host = RecordingHost{};
        host.turboOn = true;
        set(keys::shootingMode, mode);
        set(keys::timer, 0);
        makeRun();
        run->Stop();
        ASSERT_TRUE(host.recording);
        run->turboTakeRefused();
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_FALSE(host.recording);
        EXPECT_EQ(host.stops, std::vector<bool>{true});
        run->turboTakeRefused();
        EXPECT_EQ(host.stops.size(), 1u);
        run->Stop();
        EXPECT_TRUE(run->sessionRunning());
        EXPECT_TRUE(host.recording);
        run->Stop();
        EXPECT_EQ(host.stops, (std::vector<bool>{true, false}));
    }
    host = RecordingHost{};
    set(keys::shootingMode, ShootingRun::modeBurst);
    makeRun();
    run->Stop();
    run->turboTakeRefused();
    EXPECT_TRUE(run->sessionRunning());
    run->Stop();
}

TEST_F(ShootingRunTest, UnknownTimerSettingShootsAtOnce)
{
    set(keys::shootingMode, ShootingRun::modeOnePhoto);
    set(keys::timer, 7);
    makeRun();
    run->Stop();
    EXPECT_EQ(host.requests, 1);
}

TEST_F(ShootingRunTest, PhotoLimitBlocksTheStartAndStopsARunningRun)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    makeRun();
    host.storedPhotos = 3000;   // PHOTOS_LIMIT 0 means 3000
    run->Stop();
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_EQ(host.requests, 0);
    EXPECT_EQ(host.limitAlerts, std::vector<bool>{true});

    set(keys::photosLimit, 500);
    host.storedPhotos = 497;
    run->Stop();
    shootUntilIdle(1);
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_EQ(host.requests, 3);
    EXPECT_EQ(host.storedPhotos, 500);
    EXPECT_EQ(host.limitAlerts, (std::vector<bool>{true, false}));

    // A stored limit that cannot be (below one photo) is read as none set: the shutter starts a run.
    set(keys::photosLimit, -5);
    host.storedPhotos = 0;
    run->Stop();
    EXPECT_TRUE(run->sessionRunning());
    run->Stop();
    shootUntilIdle(1);
    EXPECT_EQ(host.limitAlerts, (std::vector<bool>{true, false}));
}

TEST_F(ShootingRunTest, PhotosStillBeingProcessedCountAgainstTheLimit)
{
    // The store lags behind the captures: none of the run's photos is in it before the run ends.
    set(keys::photosLimit, 3);
    for (int mode : {ShootingRun::modeRunOf5, ShootingRun::modeBurst}) {
        SCOPED_TRACE(mode);
        set(keys::shootingMode, mode);
        host = RecordingHost{};
        makeRun();
        run->Stop();
        captureWithoutStoring();
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_EQ(host.requests, 3);
        captured = 0;
    }
}

// Photos of earlier runs still on their way to the store count as stored ones: with a limit of 9, runs stopped at
// once and then another never take more than 9 photos between them, however the runs were started.
TEST_F(ShootingRunTest, PhotosOfEarlierRunsStillOnTheirWayCountAgainstTheLimit)
{
    set(keys::photosLimit, 9);
    // Each run's first photo is asked for as it starts, and none is stored before the last run ends.
    auto startByShutter = [&](int64_t mode) {
        set(keys::shootingMode, mode);
        run->Stop();
    };
    auto startByItself = [&](int64_t mode) {
        set(keys::shootingMode, mode);
        run->startRunAskedFromOutside();
    };
    struct Case {
        const char* name;
        std::function<void()> lastStart;
    };
    for (const Case& order : std::initializer_list<Case>{
             {"burst by the shutter", [&] { startByShutter(ShootingRun::modeBurst); }},
             {"run of 25 by the shutter", [&] { startByShutter(ShootingRun::modeRunOf25); }},
             {"continuous, started by itself", [&] { startByItself(ShootingRun::modeContinuousWithDelay); }},
         }) {
        SCOPED_TRACE(order.name);
        host = RecordingHost{};
        captured = 0;
        makeRun();
        // Two runs stopped at once, their photos still on their way.
        for (int64_t mode : {ShootingRun::modeBurst, ShootingRun::modeContinuousWithDelay}) {
            startByShutter(mode);
            run->Stop();
        }
        ASSERT_EQ(host.requests, 2);
        order.lastStart();
        captureWithoutStoring();
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_EQ(host.requests, 9);
        ASSERT_FALSE(host.limitAlerts.empty());   // the screen shows it once, however often it is asked
        EXPECT_EQ(std::count(host.limitAlerts.begin(), host.limitAlerts.end(), true), 0);
    }
}

TEST_F(ShootingRunTest, APhotoThatCannotBeStoredStopsTheRunWithOneAlertAndCountsOnlyWhatWasStored)
{
    struct Case {
        int code;
        const char* alert;
    };
    for (auto [code, alert] :
         std::initializer_list<Case>{{ENOSPC, "Disk Full"}, {EFBIG, "Disk Full"}, {EROFS, "Storage Error"}}) {
        SCOPED_TRACE(code);
        set(keys::shootingMode, ShootingRun::modeBurst);
        host = RecordingHost{};
        makeRun();
        run->Stop();
        capture();
        capture();
        // Two more in flight, neither written.
        run->photoCaptured();
        run->checkForStopAndResume();
        run->photoCaptured();
        run->checkForStopAndResume();
        run->photoNotStored(makeError("cannot write", code));
        run->photoNotStored(makeError("cannot write", code));
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_EQ(host.alerts, std::vector<std::string>{alert});
        EXPECT_EQ(run->iCount(), 2);
        const int asked = host.requests;
        dispatch::RunLoop::main().advance(1);
        EXPECT_EQ(host.requests, asked);
    }
}

// The photos of an automatic start join the newest group, the earlier run's; the shutter always opens a new one.
TEST_F(ShootingRunTest, AnAutomaticStartJoinsTheEarlierRunsGroupUnlessAtTheLimit)
{
    set(keys::shootingMode, ShootingRun::modeOnePhoto);
    makeRun();
    run->Stop();
    capture();
    ASSERT_FALSE(run->sessionRunning());
    EXPECT_EQ(host.groupsOpened, 1);

    run->startRunAskedFromOutside();
    EXPECT_EQ(host.requests, 2);
    capture();
    EXPECT_EQ(host.groupsOpened, 1);
    EXPECT_EQ(host.groupsJoined, 1);

    run->Stop();
    EXPECT_EQ(host.groupsOpened, 2);
    capture();

    host.storedPhotos = 3000;
    run->startRunAskedFromOutside();
    EXPECT_EQ(host.requests, 3);
}

// A run that joins the newest group is a run of its own all the same: a photo it cannot store is told, though
// the earlier run's loss was told already.
TEST_F(ShootingRunTest, ARunThatJoinsAGroupTellsItsOwnLostPhotos)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    makeRun();
    run->Stop();
    run->photoNotStored(makeError("cannot write", EIO));
    ASSERT_FALSE(run->sessionRunning());
    ASSERT_EQ(host.alerts.size(), 1u);

    run->startRunAskedFromOutside();
    ASSERT_TRUE(run->sessionRunning());
    run->photoNotStored(makeError("cannot write", EIO));
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_EQ(host.alerts.size(), 2u);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find("1 photo just taken"), std::string::npos);   // only this run's
}

// A run begun by the shutter or by a count-down started without it (Capture at Launch's, or the application's start
// of taking pictures) is a run under way, which Capture at Launch asked for meanwhile takes for its own; it is over
// once cancelled.
TEST_F(ShootingRunTest, EveryWayARunBeginsIsARunUnderWay)
{
    struct Case {
        const char* way;
        int64_t timer;
        bool shutter;
    };
    for (const Case& c : {Case{"the shutter", 0, true}, Case{"the shutter's count-down", 2, true},
                          Case{"a count-down without the shutter", 2, false}}) {
        SCOPED_TRACE(c.way);
        set(keys::shootingMode, ShootingRun::modeBurst);
        set(keys::timer, c.timer);
        host = RecordingHost{};
        makeRun();
        EXPECT_FALSE(run->runUnderWay());
        if (c.shutter)
            run->Stop();
        else
            run->checkForCountDown();
        EXPECT_TRUE(run->runUnderWay());
        run->cancelCountDown();
        EXPECT_FALSE(run->runUnderWay());
    }
}

// A counted run is under way at every moment until its photos are in the store: between two photos (the next one's
// delay), and once its count is taken while its last photos are still on their way; so is a run a camera switch
// stops to start it again. A run the person stops has ended, its photos on their way or not.
TEST_F(ShootingRunTest, ACountedRunIsUnderWayUntilItsLastPhotosAreStored)
{
    set(keys::shootingMode, ShootingRun::modeRunOf5);
    UserDefaults::standardUserDefaults().setString("1/10 seconds", keys::delayString);
    makeRun();
    run->Stop();
    ++captured;
    run->photoCaptured();
    run->checkForStopAndResume();
    EXPECT_TRUE(run->runUnderWay()) << "the next photo's delay";
    captureWithoutStoring();
    ASSERT_FALSE(run->sessionRunning());
    ASSERT_EQ(host.inFlight, 5);
    EXPECT_TRUE(run->runUnderWay()) << "the count's last photos";
    host.inFlight = 0;
    EXPECT_FALSE(run->runUnderWay());

    set(keys::shootingMode, ShootingRun::modeContinuousWithDelay);
    run->Stop();
    host.switchRestartsRun = true;
    run->Stop();
    EXPECT_TRUE(run->runUnderWay()) << "a run stopped by a switch that starts it again";
    host.switchRestartsRun = false;
    ASSERT_EQ(host.inFlight, 1);
    EXPECT_FALSE(run->runUnderWay()) << "a run stopped by the person";
}

// A camera the person refused takes no photo: no way in starts a run that would only look like one.
TEST_F(ShootingRunTest, ARefusedCameraStartsNoRun)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    host.cameraAllowed = false;
    makeRun();
    run->Stop();   // the shutter
    set(keys::launchedFromLockOrControlCenter, 1);
    run->checkIfLaunchedFromLockOrControlWidget();
    run->startRunAskedFromOutside();   // Capture at Launch
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_EQ(host.requests, 0);
    EXPECT_EQ(host.groupsOpened + host.groupsJoined, 0);
}

TEST_F(ShootingRunTest, LowSpaceWarningOncePerProcessAlsoMidRun)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    makeRun();
    run->Stop();
    capture();
    EXPECT_EQ(host.lowSpaceWarnings, 0);
    host.freeBytes = 0.05 * 1073741824;
    dispatch::RunLoop::main().advance(ShootingRun::diskSpaceRefreshInterval);
    capture();
    capture();
    EXPECT_EQ(host.lowSpaceWarnings, 1);
    EXPECT_TRUE(run->sessionRunning());
    run->Stop();
    run->Stop();
    capture();
    EXPECT_EQ(host.lowSpaceWarnings, 1);
}

// The warning asks to stop capturing: a run that a full disk stopped, or that was stopped, is not asked again
// by the photos still on their way.
TEST_F(ShootingRunTest, LowSpaceWarningNeverFollowsDiskFullNorTheEndOfARun)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    for (bool diskFull : {true, false}) {
        SCOPED_TRACE(diskFull);
        host = RecordingHost{};
        makeRun();
        run->Stop();
        capture();
        host.freeBytes = 0.05 * 1073741824;
        dispatch::RunLoop::main().advance(ShootingRun::diskSpaceRefreshInterval);
        if (diskFull)
            run->photoNotStored(makeError("cannot write", ENOSPC));
        else
            run->Stop();
        capture();   // in flight when the run ended
        EXPECT_EQ(host.lowSpaceWarnings, 0);
        // The next run: told already when the disk was full, warned now otherwise.
        run->Stop();
        capture();
        EXPECT_EQ(host.lowSpaceWarnings, diskFull ? 0 : 1);
        run->Stop();
    }
}

TEST_F(ShootingRunTest, CaptureErrors)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    for (auto [code, title] : std::vector<std::pair<int, std::string>>{
             {ShootingRun::errorDiskFull, "Disk Full"}, {ShootingRun::errorOutOfMemory, "Out Of Memory"}}) {
        SCOPED_TRACE(title);
        host = RecordingHost{};
        makeRun();
        run->Stop();
        run->handleCaptureError(makeError("resources", code));
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_EQ(host.alerts, std::vector<std::string>{title});
        EXPECT_TRUE(host.pendingRebuilds.empty());
    }

    // Other errors rebuild the session and resume into the same group, a bounded number of times in a row.
    run->Stop();
    const int groups = host.groupsOpened;
    for (int i = 0; i < ShootingRun::maxCaptureErrorRetries; ++i) {
        run->handleCaptureError(makeError("stuck", -11800));
        ASSERT_EQ(host.pendingRebuilds.size(), 1u);
        auto resume = std::move(host.pendingRebuilds.back());
        host.pendingRebuilds.clear();
        resume();
        EXPECT_TRUE(run->sessionRunning());
        EXPECT_FALSE(host.captureFailed);
    }
    EXPECT_EQ(host.groupsOpened, groups);
    run->handleCaptureError(makeError("stuck", -11800));
    EXPECT_TRUE(host.pendingRebuilds.empty());
    EXPECT_FALSE(run->sessionRunning());
    ASSERT_FALSE(host.alerts.empty());
    EXPECT_EQ(host.alerts.back(), "Camera Error");
}

TEST_F(ShootingRunTest, ErrorsSpreadOverARunEachRebuildTheSession)
{
    set(keys::shootingMode, ShootingRun::modeBurst);
    makeRun();
    run->Stop();
    for (int i = 0; i < 2 * ShootingRun::maxCaptureErrorRetries; ++i) {
        SCOPED_TRACE(i);
        capture();
        run->handleCaptureError(makeError("stuck", -11800));
        ASSERT_EQ(host.pendingRebuilds.size(), 1u);
        auto resume = std::move(host.pendingRebuilds.back());
        host.pendingRebuilds.clear();
        resume();
        EXPECT_TRUE(run->sessionRunning());
    }
    EXPECT_TRUE(host.alerts.empty());
}

// A shot the camera refuses, or that nothing can take, ends the run and says so with its cause: never a shutter
// that silently does nothing.
TEST_F(ShootingRunTest, AShotThatCannotBeTakenEndsTheRunAndSaysWhy)
{
    for (bool throws : {true, false}) {
        SCOPED_TRACE(throws ? "refused" : "no output");
        set(keys::shootingMode, ShootingRun::modeBurst);
        host = RecordingHost{};
        host.throwOnRequest = throws;
        host.withoutOutput = !throws;
        makeRun();
        run->Stop();
        EXPECT_FALSE(run->sessionRunning());
        ASSERT_EQ(host.alerts, std::vector<std::string>{ShootingRun::kShotNotTakenTitle});
        ASSERT_FALSE(host.messages.empty());
        EXPECT_NE(host.messages.back().find(throws ? "no active video connection" : "no photo output"),
                  std::string::npos)
            << host.messages.back();
    }
}

TEST_F(ShootingRunTest, ShotsDueWhileTheCameraChangesWaitForItAndTheRunGoesOn)
{
    // A flip (the switch runs) and a change of lens (the session is reconfigured and starts again).
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip);
        set(keys::shootingMode, ShootingRun::modeContinuousWithDelay);
        UserDefaults::standardUserDefaults().setString("1/2 seconds", keys::delayString);
        host = RecordingHost{};
        makeRun();
        // A stopped session refuses photos, as the camera does.
        host.onRequest = [this] {
            if (host.switchingCamera || !host.ready)
                throw PlatformException(InvalidArgumentException, "No active and enabled video connection");
        };
        run->Stop();
        ASSERT_EQ(host.requests, 1);
        capture();   // the next shot is due in half a second
        if (flip)
            host.switchingCamera = true;
        else
            host.ready = false;
        dispatch::RunLoop::main().advance(1);
        EXPECT_TRUE(run->sessionRunning());
        EXPECT_EQ(host.requests, 1);
        host.switchingCamera = false;
        host.ready = true;
        run->resumeHeldShot();
        EXPECT_EQ(host.requests, 2);
        run->resumeHeldShot();   // nothing more was held
        EXPECT_EQ(host.requests, 2);
        EXPECT_TRUE(run->sessionRunning());
        run->Stop();
    }
}

TEST_F(ShootingRunTest, StoppingStartsTheAutoSaveWhenOn)
{
    set(keys::shootingMode, ShootingRun::modeOnePhoto);
    makeRun();
    run->Stop();
    capture();
    EXPECT_EQ(host.autoSaves, 0);
    UserDefaults::standardUserDefaults().setBool(true, keys::autoSave);
    run->Stop();
    capture();
    EXPECT_EQ(host.autoSaves, 1);
}

// A run is saved as it ends whatever camera switch meets its end (one running, one waiting for its last photo):
// nothing else would start that save before the next start. Only the stop a switch makes to start the run again on
// the other camera is not its end.
TEST_F(ShootingRunTest, AStoppedRunIsAutoSavedWhateverCameraSwitchIsUnderWay)
{
    UserDefaults::standardUserDefaults().setBool(true, keys::autoSave);
    set(keys::shootingMode, ShootingRun::modeBurst);
    struct Case {
        const char* what;
        bool running, waiting, restarts;
        int autoSaves;
    };
    for (const Case& c : {Case{"no switch", false, false, false, 1}, Case{"a switch running", true, false, false, 1},
                          Case{"a switch waiting for the photo", false, true, false, 1},
                          Case{"a switch that starts the run again", true, false, true, 0}}) {
        SCOPED_TRACE(c.what);
        host = RecordingHost{};
        makeRun();
        run->Stop();
        capture();
        host.switchingCamera = c.running;
        host.switchWaiting = c.waiting;
        host.switchRestartsRun = c.restarts;
        run->Stop();
        EXPECT_FALSE(run->sessionRunning());
        EXPECT_EQ(host.autoSaves, c.autoSaves);
    }
}

TEST_F(ShootingRunTest, ALaunchFromTheLockScreenOrWidgetStartsOneRun)
{
    set(keys::shootingMode, ShootingRun::modeOnePhoto);
    set(keys::launchedFromLockOrControlCenter, 1);
    makeRun();
    run->checkIfLaunchedFromLockOrControlWidget();
    EXPECT_EQ(host.requests, 1);
    capture();
    EXPECT_FALSE(run->sessionRunning());
    // Later returns to the application find no launch to answer.
    for (int i = 0; i < 2; ++i)
        run->checkIfLaunchedFromLockOrControlWidget();
    EXPECT_EQ(host.requests, 1);
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_EQ(host.groupsOpened, 1);
}

TEST_F(ShootingRunTest, TheShutterDuringATimedAutomaticStartCancelsIt)
{
    set(keys::shootingMode, ShootingRun::modeOnePhoto);
    set(keys::timer, 2);
    makeRun();
    run->startRunAskedFromOutside();
    EXPECT_EQ(host.groupsOpened, 0);
    dispatch::RunLoop::main().advance(2);
    EXPECT_EQ(host.requests, 0);
    run->Stop();
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_EQ(run->countDown(), 0);
    dispatch::RunLoop::main().advance(10);
    EXPECT_EQ(host.requests, 0);
    EXPECT_EQ(host.groupsOpened, 0);
}

TEST(ShootingRunDelayString, Parses)
{
    const std::vector<std::pair<std::string, double>> cases = {
        {"None", 0},
        {"1/3 seconds", 1.0 / 3},
        {"1/10 seconds", 0.1},
        {"1 second", 1},
        {"30 seconds", 30},
        {"1 minute", 60},
        {"5 minutes", 300},
        // Edited by hand: what is no time to wait reads as "None".
        {"nan seconds", 0},
        {"NaN minutes", 0},
        {"inf seconds", 0},
        {"-inf minutes", 0},
        {"1e300 seconds", 0},
        {"nan/2 seconds", 0},
        {"-5 seconds", 0},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_NEAR(ShootingRun::timeIntervalFromDelayString(text), seconds, 1e-6) << text;
}

}

}
