#include "src/Classes/LockScreen/LockScreenShooting.h"

#include "src/Classes/LockScreen/LockScreenCameraSwitch.h"
#include "src/Classes/LockScreen/LockScreenTorch.h"

#include <algorithm>
#include <deque>

#include "platform/av/capture/CapturePhoto.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/JpegCodec.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/LockScreen/LockScreenImport.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"

#include <fstream>

namespace lockscreenshootingtests {

namespace fs = std::filesystem;

class LockScreenShootingTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock(100);
        output = av::PhotoOutput::create();
    }
    void TearDown() override
    {
        shooting.reset();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    void make(LockScreenShooting::Settings settings)
    {
        LockScreenShooting::Host host;
        host.capturePhoto = [this](const std::shared_ptr<av::PhotoCaptureDelegate>&, const fs::path& movie) {
            lastMovie = movie;
            asked.push_back(++requests);
            return int64_t(requests);
        };
        host.performCameraSwitch = [this] { ++switches; };
        host.cameraSwitching = [this] { return switching; };
        host.countDown = [this](std::optional<int> seconds) { countDowns.push_back(seconds ? *seconds : -1); };
        host.shotNotWritten = [this](const LockScreenShooting::WriteFailure& failure) { told.push_back(failure); };
        asked.clear();
        awaitingMovie.clear();
        shooting = LockScreenShooting::create(home() / "content", settings, host);
    }

    static av::ResolvedPhotoSettings resolvedFor(int64_t request)
    {
        av::ResolvedPhotoSettings resolved;
        resolved.uniqueID = request;
        return resolved;
    }

    // The photo output answers the oldest request: the photo captured, then processed, and its capture finished
    // (unless held back); a live photo's capture finishes with its movie (movieLanded).
    void deliver(bool succeeds = true, bool endsCapture = true)
    {
        ASSERT_FALSE(asked.empty());
        const av::ResolvedPhotoSettings resolved = resolvedFor(asked.front());
        asked.pop_front();
        shooting->captureOutputDidCapturePhoto(*output, resolved);
        av::CapturePhoto::Fields fields;
        if (succeeds)
            fields.fileData = std::make_shared<const plist::Data>(
                jpeg::encode(testimages::solidBitmap(8, 8, uint8_t(shots() * 16), 0, 0), 0.9).valueOr({}));
        shooting->captureOutputDidFinishProcessingPhoto(
            *output, av::CapturePhoto(fields), succeeds ? std::nullopt : std::optional<Error>(Error{"sensor"}));
        if (shooting->settings().captureMode == LockScreenShooting::CaptureMode::Live)
            awaitingMovie.push_back(resolved.uniqueID);
        else if (endsCapture)
            shooting->captureOutputDidFinishCapture(*output, resolved, std::nullopt);
    }

    // The movie of the oldest live photo delivered without it lands (recorded at `movie`, where the test has not
    // put one of its own), or fails, and its capture finishes.
    void movieLanded(const fs::path& movie, const std::optional<Error>& error = std::nullopt)
    {
        ASSERT_FALSE(awaitingMovie.empty());
        if (!error && !fs::exists(movie)) {
            fs::create_directories(movie.parent_path());
            std::ofstream(movie) << "movie";
        }
        const av::ResolvedPhotoSettings resolved = resolvedFor(awaitingMovie.front());
        awaitingMovie.pop_front();
        shooting->captureOutputDidFinishProcessingLivePhotoToMovieFile(*output, movie, MediaTime::invalid(),
                                                                       MediaTime::invalid(), resolved, error);
        shooting->captureOutputDidFinishCapture(*output, resolved, error);
    }

    // The application's import of the session, as its next start runs it.
    bool importContent(PhotoManager& store)
    {
        LockScreenImportLedger ledger(home() / "imports.plist");
        LockScreenImport::Hooks hooks;
        hooks.invalidate = [](const fs::path& folder) {
            fs::remove_all(folder);
            return Result<void>();
        };
        return LockScreenImport(store, ledger, hooks).importFolder(home() / "content");
    }

    size_t shots() const
    {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(home() / "content", error))
            count += entry.is_directory();
        return count;
    }

    std::shared_ptr<av::PhotoOutput> output;
    std::shared_ptr<LockScreenShooting> shooting;
    int requests = 0;
    std::deque<int64_t> asked;           // the requests not answered yet, oldest first
    std::deque<int64_t> awaitingMovie;   // the live photos delivered whose movie has not landed
    int switches = 0;
    bool switching = false;
    fs::path lastMovie;
    std::vector<int> countDowns;
    std::vector<LockScreenShooting::WriteFailure> told;
};

// Photos that cannot be written stop the run; the person is told once, when nothing is on its way any more, how
// many photos were lost, and how many live photos lost their movie and stay stills.
TEST_F(LockScreenShootingTest, WhatARunCouldNotWriteIsToldOnceWhenNothingIsOnItsWay)
{
    make({1, 0, 0});   // continuous: the next photo is asked for at each capture
    shooting->Stop();
    {
        const FileSizeLimit full(1);
        deliver();   // the second photo is already asked for
        EXPECT_EQ(requests, 2);
        EXPECT_FALSE(shooting->sessionRunning());
        EXPECT_TRUE(told.empty());
        deliver();
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].photos, 2);
    EXPECT_EQ(told[0].movies, 0);
    EXPECT_EQ(told[0].cause.code, EFBIG);
    EXPECT_EQ(shots(), 0u);

    told.clear();
    make({2, 0, 0, LockScreenShooting::CaptureMode::Live});
    shooting->Stop();
    const fs::path movie = lastMovie;
    deliver();
    std::ofstream(movie) << "half a movie";
    movieLanded(movie, Error{"File too large", EFBIG});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].photos, 0);
    EXPECT_EQ(told[0].movies, 1);
    EXPECT_TRUE(fs::exists(home() / "content" / "0001" / photofiles::kPhoto));
    EXPECT_FALSE(fs::exists(home() / "content" / "0001" / photofiles::kLive));
    EXPECT_FALSE(fs::exists(movie));
}

TEST_F(LockScreenShootingTest, CountedRunsTakeTheirPhotosThenStop)
{
    const std::pair<int64_t, int> runs[] = {{2, 1}, {3, 5}, {4, 10}, {5, 25}};
    for (const auto& [mode, photos] : runs) {
        SCOPED_TRACE(mode);
        fs::remove_all(home() / "content");
        requests = 0;
        make({mode, 0, 0.5});
        shooting->Stop();
        for (int guard = 0; guard < 40 && shooting->sessionRunning(); ++guard) {
            ASSERT_EQ(requests, guard + 1);
            deliver();
            dispatch::RunLoop::main().advance(0.5);
        }
        EXPECT_FALSE(shooting->sessionRunning());
        EXPECT_EQ(requests, photos);
        EXPECT_EQ(shooting->iCount(), photos);
        EXPECT_EQ(shots(), size_t(photos));
    }
    EXPECT_TRUE(fs::exists(home() / "content" / "0025" / photofiles::kPhoto));
}

// The shutter pressed twice while a next-shot decision of the run's last shot is still to come (the screen flash's
// second, a RAW capture's finish, a live photo's movie): the run started neither gains a shot from that decision nor
// counts it among its own, and takes its five photos.
TEST_F(LockScreenShootingTest, ALateDecisionOfAStoppedRunLeavesTheRunStartedAfterItAsItIs)
{
    using Mode = LockScreenShooting::CaptureMode;
    const struct {
        const char* name;
        LockScreenShooting::Settings settings;
    } cases[] = {
        {"the screen flash", {3, 0, 0, Mode::Standard, true}},
        {"RAW", {3, 0, 0, Mode::Raw}},
        {"live", {3, 0, 0, Mode::Live}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home() / "content");
        requests = 0;
        make(c.settings);
        shooting->Stop();
        const fs::path firstMovie = lastMovie;
        deliver(true, false);   // written; the decision is still to come
        shooting->Stop();
        shooting->Stop();
        ASSERT_EQ(requests, 2);
        if (c.settings.captureMode == Mode::Live)
            movieLanded(firstMovie);
        else
            shooting->captureOutputDidFinishCapture(*output, resolvedFor(1), std::nullopt);
        dispatch::RunLoop::main().advance(1);
        EXPECT_EQ(requests, 2);

        for (int guard = 0; guard < 80 && shooting->sessionRunning(); ++guard) {
            if (!asked.empty())
                deliver();
            if (!awaitingMovie.empty())
                movieLanded(lastMovie);
            dispatch::RunLoop::main().advance(0.5);
        }
        EXPECT_FALSE(shooting->sessionRunning());
        EXPECT_EQ(requests, 6);
        EXPECT_EQ(shots(), 6u);
    }
}

TEST_F(LockScreenShootingTest, SelfTimerCountsDownAndAStopClearsIt)
{
    make({0, 2, 0});
    shooting->Stop();
    EXPECT_EQ(requests, 0);
    dispatch::RunLoop::main().advance(5);
    EXPECT_EQ(countDowns, (std::vector<int>{5, 4, 3, 2, 1, -1, -1}));
    EXPECT_EQ(requests, 1);

    shooting->Stop();
    countDowns.clear();
    shooting->Stop();
    dispatch::RunLoop::main().advance(2);
    shooting->Stop();   // during the count-down: the label is cleared, the run ends
    ASSERT_FALSE(countDowns.empty());
    EXPECT_EQ(countDowns.back(), -1);
    EXPECT_FALSE(shooting->sessionRunning());
    dispatch::RunLoop::main().advance(10);
    EXPECT_EQ(requests, 1);

    make({1, 2, 0});   // mode 1 has no self-timer
    shooting->Stop();
    EXPECT_EQ(requests, 2);
}

TEST_F(LockScreenShootingTest, ADelayTimerOutrunByACaptureShootsNothing)
{
    make({0, 0, 2.0});
    shooting->Stop();
    shooting->resumeAfterCameraSwitch();   // a second photo on its way
    deliver();                             // the next shot waits 2 s
    deliver();                             // a later capture reschedules
    dispatch::RunLoop::main().advance(2.0);
    EXPECT_EQ(requests, 3);   // the second timer only
    dispatch::RunLoop::main().advance(5.0);
    EXPECT_EQ(requests, 3);
}

TEST_F(LockScreenShootingTest, AFailedPhotoIsNotCountedAndWritesNoFolder)
{
    LogCapture log;
    make({3, 0, 0});
    shooting->Stop();
    deliver(false);
    dispatch::RunLoop::main().advance(0.1);   // the next shot's timer
    deliver();
    EXPECT_EQ(shooting->iCount(), 1);
    EXPECT_EQ(shots(), 1u);
    EXPECT_TRUE(fs::exists(home() / "content" / "0001" / photofiles::kPhoto));
    EXPECT_TRUE(log.containsPart("Photo failed: sensor"));
}

TEST_F(LockScreenShootingTest, ADeferredCameraSwitchTakesThePlaceOfTheNextShot)
{
    make({1, 0, 0});
    shooting->Stop();
    ASSERT_TRUE(shooting->takingPhoto());
    shooting->deferCameraSwitch();
    deliver();   // the next shot is the switch
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(requests, 1);
    shooting->resumeAfterCameraSwitch();
    EXPECT_EQ(requests, 2);
}

// A switch stops its camera and opens the other side's: a shot that falls due meanwhile (a live movie's decision, a
// delay's timer) asks for no photo, which could land after the camera stopped or lose its movie. The switch's end
// resumes the run.
TEST_F(LockScreenShootingTest, NoPhotoIsAskedForWhileACameraSwitchIsUnderWay)
{
    make({0, 0, 0.5, LockScreenShooting::CaptureMode::Live});
    shooting->Stop();
    const fs::path movie = lastMovie;
    deliver();
    switching = true;
    std::ofstream(movie) << "movie";
    movieLanded(movie);
    dispatch::RunLoop::main().advance(1);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(fs::exists(home() / "content" / "0001" / photofiles::kLive));
    switching = false;
    shooting->resumeAfterCameraSwitch();
    EXPECT_EQ(requests, 2);
}

TEST_F(LockScreenShootingTest, LiveMoviesGoToTheirOwnShotsAndTheNextShotWaitsForThem)
{
    make({0, 0, 0, LockScreenShooting::CaptureMode::Live});
    shooting->Stop();
    const fs::path firstMovie = lastMovie;
    deliver();
    EXPECT_EQ(requests, 1);   // waits for the movie
    fs::create_directories(firstMovie.parent_path());
    std::ofstream(firstMovie) << "movie one";
    movieLanded(firstMovie);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(*files::readFile(home() / "content" / "0001" / photofiles::kLive, kTestFileBytes),
              (std::vector<uint8_t>{'m', 'o', 'v', 'i', 'e', ' ', 'o', 'n', 'e'}));

    // The writer is killed after the second photo, while its movie is being recorded: the movie is left where
    // the camera put it, inside the session, so it goes when the session is handed back after its import.
    deliver();
    std::ofstream(lastMovie) << "movie two";
    shooting.reset();
    EXPECT_EQ(lastMovie.parent_path(), home() / "content");
    PhotoManager store(home() / "photos");
    store.reloadData();
    ASSERT_TRUE(importContent(store));
    EXPECT_EQ(store.allPhotos().size(), 2u);
    EXPECT_FALSE(fs::exists(lastMovie));
    EXPECT_TRUE(!fs::exists(paths::tmp()) || fs::is_empty(paths::tmp()));
}

// A live shot whose movie never lands is kept as a still and said once: by the screen as it closes (a quit's close
// says in the log what it gave up), or, when the process ended before its movie landed, by the import of the
// session at the next start, as the quit says it.
TEST_F(LockScreenShootingTest, ALiveShotWhoseMovieNeverLandsIsToldOnce)
{
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "the screen closed" : "the process ended");
        fs::remove_all(home() / "content");
        fs::remove_all(home() / "photos");
        make({2, 0, 0, LockScreenShooting::CaptureMode::Live});
        shooting->Stop();
        deliver();   // the photo; its movie is still being recorded
        if (closed)
            shooting->close();
        shooting.reset();

        const LogCapture log;
        PhotoManager store(home() / "photos");
        store.reloadData();
        ASSERT_TRUE(importContent(store));
        ASSERT_EQ(store.allPhotos().size(), 1u);
        EXPECT_FALSE(fs::exists(store.allPhotos()[0]->livePhotoPath()));
        EXPECT_EQ(log.linesHolding("The lock screen ended before everything on its way had landed: "
                                   + storefailure::lostShotsText(0, 1)),
                  closed ? 0u : 1u)
            << testing::PrintToString(log.lines());
    }
}

class LockScreenCameraSwitchTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock(100);
    }
    void TearDown() override
    {
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }
    std::shared_ptr<LockScreenCameraSwitch> make(bool raw, int resolution)
    {
        LockScreenCameraSwitch::Host host;
        host.takingPhoto = [this] { return taking; };
        host.shotOnItsWay = [this] { return taking || moviePending; };
        host.sessionRunning = [this] { return running; };
        host.deferToNextShot = [this] { ++deferred; };
        host.reconfigureSession = [this](bool back) { sides.push_back(back); };
        host.showAlert = [this](const std::string& title, const std::string& message) {
            alerts.push_back(title + ": " + message);
        };
        host.resumeRun = [this] { ++resumed; };
        host.stopSession = [this] { ++stops; };
        return LockScreenCameraSwitch::create(true, raw, resolution, host);
    }
    bool taking = false;
    bool moviePending = false;
    bool running = false;
    int deferred = 0;
    int resumed = 0;
    int stops = 0;
    std::vector<bool> sides;
    std::vector<std::string> alerts;
};

TEST_F(LockScreenCameraSwitchTest, RawAt48MPDropsTo12MPOnTheFrontAndComesBack)
{
    auto camera = make(true, 4);
    camera->camSwitchPost();
    EXPECT_TRUE(camera->switchingCam());
    camera->camSwitchPost();   // one switch at a time
    dispatch::RunLoop::main().advance(0.3);
    EXPECT_FALSE(camera->isBackCamera());
    EXPECT_EQ(camera->rearCamResolution(), 3);
    EXPECT_EQ(alerts, (std::vector<std::string>{"RAW Mode: Front camera only supports RAW photo capture at 12MP."}));
    camera->camSwitchPost();
    dispatch::RunLoop::main().advance(0.3);
    EXPECT_TRUE(camera->isBackCamera());
    EXPECT_EQ(camera->rearCamResolution(), 4);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(sides, (std::vector<bool>{false, true}));

    auto standard = make(false, 4);
    standard->camSwitchPost();
    dispatch::RunLoop::main().advance(0.3);
    EXPECT_EQ(standard->rearCamResolution(), 4);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(LockScreenCameraSwitchTest, DuringARunTheSwitchWaitsForThePhotoInFlightThenResumes)
{
    auto camera = make(false, 3);
    running = true;
    taking = true;
    camera->camSwitchPost();
    EXPECT_EQ(deferred, 1);
    EXPECT_FALSE(camera->switchingCam());

    camera->performCamSwitch();   // the run's next shot hands it over while the photo is still processed
    dispatch::RunLoop::main().advance(1.0);
    EXPECT_TRUE(camera->isBackCamera());
    taking = false;
    dispatch::RunLoop::main().advance(0.1);
    dispatch::RunLoop::main().advance(0.3);
    EXPECT_FALSE(camera->isBackCamera());
    EXPECT_FALSE(camera->switchingCam());
    EXPECT_EQ(resumed, 1);
}

// Without a photo of a run being taken the switch starts at once, and stops the camera only once every part of the
// shots on their way has landed: a photo outside a run (whose next shot may never come), a live photo's movie (the
// run's next shot may be a long delay away). A screen that closes meanwhile keeps its camera as it is.
TEST_F(LockScreenCameraSwitchTest, OtherwiseTheSwitchStartsAtOnceAndStopsTheCameraOnlyOnceNothingIsOnItsWay)
{
    const struct {
        const char* name;
        bool run, photo, movie, closed;
    } cases[] = {
        {"a photo outside a run", false, true, false, false},
        {"a live movie during a run", true, false, true, false},
        {"closed meanwhile", true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sides.clear();
        stops = resumed = deferred = 0;
        running = c.run;
        taking = c.photo;
        moviePending = c.movie;
        auto camera = make(false, 3);
        camera->camSwitchPost();
        EXPECT_EQ(deferred, 0);
        EXPECT_TRUE(camera->switchingCam());
        dispatch::RunLoop::main().advance(1.0);
        EXPECT_EQ(stops, 0);
        if (c.closed)
            camera->close();
        taking = moviePending = false;
        dispatch::RunLoop::main().advance(1.0);
        EXPECT_EQ(stops, c.closed ? 0 : 1);
        EXPECT_EQ(sides, c.closed ? std::vector<bool>{} : std::vector<bool>{false});
        EXPECT_EQ(resumed, c.run && !c.closed ? 1 : 0);
    }
}

TEST(LockScreenTorch, CyclesFourStatesAndTheFrontFlashGivesBackTheBrightness)
{
    bool back = false;
    double brightness = 0.4;
    std::vector<std::string> calls;
    LockScreenTorch::Host host;
    host.isBackCamera = [&] { return back; };
    host.setFlashMode = [&](av::FlashMode mode) { calls.push_back("flash " + std::to_string(int(mode))); };
    host.setTorch = [&](bool on) { calls.push_back(on ? "torch on" : "torch off"); };
    host.showFrontFlash = [&](bool shown) { calls.push_back(shown ? "front flash" : "no front flash"); };
    host.brightness = [&] { return brightness; };
    host.setBrightness = [&](double value) { brightness = value; };
    LockScreenTorch torch(host);

    const struct {
        const char* symbol;
        av::FlashMode flash;
        double brightness;
    } states[] = {{"bolt.badge.automatic", av::FlashMode::Auto, 0.4},
                  {"bolt.fill", av::FlashMode::On, 0.4},
                  {"bolt.badge.checkmark", av::FlashMode::Off, 1.0},
                  {"bolt.slash.fill", av::FlashMode::Off, 0.4}};
    for (const auto& state : states) {
        torch.torchButtonTapped();
        EXPECT_EQ(std::string(torch.symbolName()), state.symbol);
        EXPECT_EQ(torch.getFlashMode(), state.flash);
        EXPECT_DOUBLE_EQ(brightness, state.brightness);
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "front flash"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "no front flash"), 1);

    back = true;
    calls.clear();
    for (int tap = 0; tap < 3; ++tap)
        torch.torchButtonTapped();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "torch on");
    EXPECT_DOUBLE_EQ(brightness, 0.4);
}

}
