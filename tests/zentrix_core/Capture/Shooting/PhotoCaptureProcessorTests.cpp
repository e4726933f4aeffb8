#include <gtest/gtest.h>

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/media/asset/MovieFrameCount.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Shooting/PhotoCaptureProcessor.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/Keys.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HangLimit.h"
#include "tests/support/HeldPhotoPictures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"
#include "tests/zentrix_core/Capture/Shooting/ShootingDoubles.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace photocaptureprocessortests {

namespace {

struct RecordingClient : PhotoCaptureClient {
    StillPhotoRequest request;
    bool screenFlash = false;
    std::vector<std::shared_ptr<PhotoItem>> stored;
    int storedOffMain = 0;
    StillPhotoRequest stillPhotoRequest() const override { return request; }
    bool waitsForScreenFlash() const override { return screenFlash; }
    std::optional<services::Location> taggingLocation() const override { return std::nullopt; }
    void photoStored(const std::shared_ptr<PhotoItem>& item) override
    {
        if (!dispatch::isMainThread())
            ++storedOffMain;
        stored.push_back(item);
    }
};

// Real time the photo path may take for a few small photos before a test gives up (sanitizer builds on a busy
// machine encode slowly).
constexpr double storeTimeout = hangLimit;

// The shooting run and the photo path on the simulated camera's photo output, with a recording screen.
class PhotoCaptureProcessorTest : public CaptureScreenTest {
protected:
    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        auto device = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                       av::DevicePosition::Back);
        output = av::PhotoOutput::create();
        session = av::CaptureSession::create();
        session->beginConfiguration();
        session->addInput(av::CaptureDeviceInput::deviceInputWithDevice(device).value());
        session->addOutput(output);
        for (const auto& format : device->formats())
            if (format->dimensions() == av::Dimensions{640, 480} && device->lockForConfiguration().ok()) {
                device->setActiveFormat(format);
                device->unlockForConfiguration();
                break;
            }
        session->commitConfiguration();
        output->setMaxPhotoDimensions({640, 480});
        session->startRunning();
        run = std::make_unique<ShootingRun>(host, state);
        photos = PhotoCaptureProcessor::create(*run, client, PhotoManager::instance());
        host.onRequest = [this] { photos->capturePhoto(*output); };
        host.onTheirWay = [this] { return photos->photosOnTheirWay(); };
        host.settle = [this](std::function<void()> block) { photos->whenSettled(std::move(block)); };
    }
    void TearDown() override
    {
        photos->waitForStore(storeTimeout);
        if (session)
            session->stopRunning();
        // As the capture screen does as it goes: whatever the camera still hands back (a photo stored after the
        // last wait, on a thread that keeps the processor alive) reaches no run once the run is gone.
        photos->close(storeTimeout);
        photos.reset();
        run.reset();
        session.reset();
        CaptureScreenTest::TearDown();
    }
    // Lets the run's 0 s delay timers fall due on the manual clock while the camera works on its own queue.
    static bool shootUntil(const std::function<bool()>& done, double step = 0.001)
    {
        return runClockUntil(done, step, 0.01);
    }

    // One live photo, stored; its movie records on for 1.5 s of the camera's clock after the shot.
    void shootALivePhoto()
    {
        ASSERT_TRUE(output->isLivePhotoCaptureSupported());
        output->setLivePhotoCaptureEnabled(true);
        client.request.livePhotoMode = true;
        defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
        run->Stop();
        ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning() && client.stored.size() == 1; }));
    }

    RecordingHost host;
    RecordingClient client;
    CaptureState state;
    std::shared_ptr<av::PhotoOutput> output;
    std::shared_ptr<av::CaptureSession> session;
    std::unique_ptr<ShootingRun> run;
    std::shared_ptr<PhotoCaptureProcessor> photos;
};

TEST_F(PhotoCaptureProcessorTest, CountedRunStoresEachPhotoWithItsTimeInOneGroup)
{
    defaults().setInteger(ShootingRun::modeRunOf5, keys::shootingMode);
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(host.requests, 5);
    ASSERT_EQ(client.stored.size(), 5u);
    EXPECT_EQ(PhotoManager::instance().groups().size(), 1u);
    EXPECT_EQ(run->iCount(), 5);
    for (const auto& item : client.stored)
        EXPECT_TRUE(item->photoMetadata().value_or(plist::Dict{}).count("time"));
}

// A photo leaves the count of those on their way only once the store counts it: read in that order, the two never
// miss a photo asked for, however the store's queue and the camera interleave with the reading.
TEST_F(PhotoCaptureProcessorTest, APhotoOnItsWayIsCountedUntilTheStoreCountsIt)
{
    defaults().setInteger(ShootingRun::modeRunOf25, keys::shootingMode);
    run->Stop();
    int64_t fewestCounted = 0;   // below the photos asked for
    ASSERT_TRUE(shootUntil([&] {
        const int64_t onTheirWay = photos->photosOnTheirWay();
        const int64_t counted = onTheirWay + int64_t(PhotoManager::instance().photoCount());
        fewestCounted = std::min(fewestCounted, counted - host.requests);
        return !run->sessionRunning();
    }));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    EXPECT_EQ(fewestCounted, 0);
    EXPECT_EQ(photos->photosOnTheirWay(), 0);
    EXPECT_EQ(PhotoManager::instance().photoCount(), 25u);
}

TEST_F(PhotoCaptureProcessorTest, ALivePhotoIsInFlightUntilItsMovieHasComeSoQuittingWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(shootALivePhoto());
    // The photo is stored; its movie records on for 1.5 s of the camera's clock after the shot.
    EXPECT_FALSE(photos->idle());
    advance(2);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return photos->idle(); }, storeTimeout));
    photos->waitForStore(storeTimeout);
    ASSERT_FALSE(client.stored.empty());
    EXPECT_TRUE(std::filesystem::exists(client.stored[0]->livePhotoPath()));
}

// A process killed in the middle of a Live Photos run leaves the movie it was writing cut short; the next start
// removes it, and nothing else: a live photo still being shot by a process that runs (this one) keeps its movie,
// and the temporary folder's other files stay. No stored photo is left naming a movie that is not whole.
TEST_F(PhotoCaptureProcessorTest, AStartRemovesTheMoviesAKilledProcessLeftAndOnlyThose)
{
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(shootALivePhoto());
    ASSERT_FALSE(photos->idle());   // its movie is still being recorded

    const fs::path tmp = paths::tmp();
    ASSERT_TRUE(files::writeAtomically(tmp / "combinedFile.mov", std::vector<uint8_t>(100, 1)));
    const pid_t killed = ::fork();
    if (killed == 0) {
        ::alarm(30);   // a child that cannot go on ends all the same
        const auto folder = WriterFolder::make(tmp / PhotoCaptureProcessor::livePhotoMovies, "");
        const int movie = folder ? ::open((folder->path() / "7C3A.mov").c_str(), O_WRONLY | O_CREAT, 0644) : -1;
        const char header[36] = "\0\0\0\x1c"
                                "ftypqt  ";   // as far as the movie writer got
        if (movie < 0 || ::write(movie, header, sizeof header) != ssize_t(sizeof header))
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    auto stubs = [&] {
        int count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(tmp))
            count += entry.is_regular_file() && entry.file_size() == 36;
        return count;
    };
    ASSERT_EQ(stubs(), 1);

    LogCapture log;
    const auto started = PhotoCaptureProcessor::create(*run, client, PhotoManager::instance());
    EXPECT_EQ(stubs(), 0);
    EXPECT_TRUE(log.containsPart("left by a process that ended with 1 unfinished files"));
    EXPECT_TRUE(fs::exists(tmp / "combinedFile.mov"));

    advance(2);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return photos->idle(); }, storeTimeout));
    photos->waitForStore(storeTimeout);
    for (const auto& item : PhotoManager::instance().allPhotos()) {
        const Result<int64_t> frames = av::countVideoFrames(item->livePhotoPath());
        EXPECT_TRUE(frames && *frames > 0) << item->livePhotoPath();
    }
}

TEST_F(PhotoCaptureProcessorTest, AShotAtTheSelectedFormatsSizeIsStoredOnTheMainThread)
{
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    client.request.supportedMaxPhotoDimensions = {{640, 480}};
    client.request.resolutionWidth = 640;
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    dispatch::RunLoop::main().drain();
    ASSERT_EQ(client.stored.size(), 1u);
    EXPECT_EQ(client.storedOffMain, 0);
    EXPECT_TRUE(host.alerts.empty());
    const Image photo =
        Image::decode(files::readFile(client.stored[0]->photoFullPath(), kTestFileBytes).valueOr({})).value();
    EXPECT_EQ(photo.pixelWidth(), 640);
    EXPECT_EQ(photo.pixelHeight(), 480);
}

TEST_F(PhotoCaptureProcessorTest, AScreenFlashRunWaitsForTheFlashAndCountsEachPhotoOnce)
{
    defaults().setInteger(ShootingRun::modeRunOf5, keys::shootingMode);
    client.screenFlash = true;
    run->Stop();
    // The flash keeps each next shot a second away: the clock moves on in larger steps.
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }, 0.05));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(host.requests, 5);
    EXPECT_EQ(client.stored.size(), 5u);
    ASSERT_EQ(host.requestTimes.size(), 5u);
    for (size_t i = 1; i < host.requestTimes.size(); ++i)
        EXPECT_GE(host.requestTimes[i] - host.requestTimes[i - 1], 1.0) << i;
}

// A shot's next-shot decision comes after its photo: a second later for the front camera's screen flash, at the end
// of its capture for RAW. The shutter pressed twice meanwhile stops the shot's run and starts one behind the
// self-timer; the late decision belongs to the stopped run, and the new run counts down and takes its own count.
TEST_F(PhotoCaptureProcessorTest, ARunStartedAtOnceAfterAStopTakesItsCountWhateverTheStoppedRunDecidesLate)
{
    struct Case {
        const char* name;
        int64_t mode;
        int64_t timer;   // 1: 3 s, 2: 5 s
        bool raw;        // else a screen-flash photo
        int64_t newRunShots;
    };
    const Case cases[] = {
        {"screen flash, one photo", ShootingRun::modeOnePhoto, 1, false, 1},
        {"screen flash, run of 5", ShootingRun::modeRunOf5, 2, false, 5},
        {"RAW, one photo", ShootingRun::modeOnePhoto, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.requests = 0;
        host.requestTimes.clear();
        client.stored.clear();
        client.screenFlash = !c.raw;
        client.request.rawEnabled = c.raw;
        defaults().setInteger(c.mode, keys::shootingMode);
        defaults().setInteger(0, keys::timer);
        HeldPhotoPictures camera;
        if (c.raw)
            camera.hold(output->maxPhotoDimensions());
        run->Stop();
        if (c.raw) {
            // Told captured, its picture held back: its capture, and with it the decision, has not finished.
            ASSERT_TRUE(shootUntil([&] { return camera.holdsAPhoto() && run->savedImagesCount() > 0; }, 0.05));
        } else {
            // Stored, its decision a second away.
            ASSERT_TRUE(shootUntil([&] { return client.stored.size() == 1; }, 0.01));
        }
        ASSERT_TRUE(run->sessionRunning());
        run->Stop();
        defaults().setInteger(c.timer, keys::timer);
        const double countDown = c.timer == 1 ? 3 : 5;
        run->Stop();
        const double restartedAt = dispatch::RunLoop::main().now();
        ASSERT_TRUE(run->isCountingDown());
        camera.release();
        ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning() && !run->isCountingDown(); }, 0.05));
        ASSERT_TRUE(photos->waitForStore(storeTimeout));
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(host.requests, 1 + c.newRunShots);
        EXPECT_EQ(int64_t(client.stored.size()), 1 + c.newRunShots);
        ASSERT_GE(host.requestTimes.size(), 2u);
        EXPECT_GE(host.requestTimes[1] - restartedAt, countDown - 0.06);
        // Nothing either run still had to decide asks for more.
        for (int step = 0; step < 40; ++step)
            advance(0.05);
        EXPECT_EQ(host.requests, 1 + c.newRunShots);
    }
}

// A shot fails after its run was stopped and another started at once: the error is the stopped run's, and the run
// started neither stops, nor fails, nor has the camera built again under it; it takes its photo.
TEST_F(PhotoCaptureProcessorTest, ACaptureErrorOfAStoppedRunLeavesTheRunStartedAfterItAsItIs)
{
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    output->simulateNextCaptureError(makeError("stuck", -11800));
    // The camera's answers reach the run on the main queue, which these presses keep busy.
    run->Stop();
    run->Stop();
    run->Stop();
    ASSERT_EQ(host.requests, 2);
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning() && client.stored.size() == 1; }, 0.05));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(host.pendingRebuilds.empty());
    EXPECT_FALSE(host.captureFailed);
    EXPECT_TRUE(host.alerts.empty());
    EXPECT_EQ(host.stops, (std::vector<bool>{false, false}));
    EXPECT_EQ(host.requests, 2);
}

TEST_F(PhotoCaptureProcessorTest, AfterARefusedRequestAStoppedRunIsStillSaved)
{
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    session->stopRunning();
    run->Stop();   // the output refuses: no video connection runs
    EXPECT_FALSE(run->sessionRunning());
    session->startRunning();
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }));
    bool saved = false;
    photos->whenStored([&] { saved = true; });
    ASSERT_TRUE(waitFor([&] { return saved; }));
    EXPECT_EQ(client.stored.size(), 1u);
}

TEST_F(PhotoCaptureProcessorTest, RawShotsStoreTheDNGTwiceShowAThumbnailAndAskForTheNextAtTheFinish)
{
    defaults().setInteger(ShootingRun::modeRunOf5, keys::shootingMode);
    client.request.rawEnabled = true;
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    dispatch::RunLoop::main().drain();
    ASSERT_EQ(client.stored.size(), 5u);
    const auto& item = client.stored.front();
    EXPECT_EQ(files::readFile(item->photoFullPath(), kTestFileBytes).valueOr({}),
              files::readFile(item->rawPhotoPath(), kTestFileBytes).valueOr({}));
    // The review shows it: the thumbnail comes from the preview in the DNG, upright in portrait.
    PhotoManager::instance().setScreenDim(400);
    PhotoManager::instance().setThumbDim(100);
    const Image thumb = item->photoThumbCreateMissing(true);
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), (Size{75, 100}));
}

TEST_F(PhotoCaptureProcessorTest, PhotosStillBeingProcessedWhenARunStopsStayInTheGroupOfThatRun)
{
    host.onNewGroup = [] { PhotoManager::instance().setAddGroupFlag(true); };
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return host.requests >= 4; }));
    run->Stop();   // the last photos asked for are still on their way
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    dispatch::RunLoop::main().drain();
    const auto groups = PhotoManager::instance().groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1]->subItems().size(), 1u);
    ASSERT_EQ(groups[0]->subItems().size() + 1, client.stored.size());
    EXPECT_EQ(client.stored.back()->group(), groups[1]);
}

TEST_F(PhotoCaptureProcessorTest, AFullDiskStopsTheRunWithTheDiskFullAlertAndKeepsWhatWasStored)
{
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return client.stored.size() >= 2; }));
    {
        FileSizeLimit full(4096);
        ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning(); }));
        ASSERT_TRUE(photos->waitForStore(storeTimeout));
    }
    ASSERT_TRUE(waitFor([&] { return !host.alerts.empty(); }));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(host.alerts, std::vector<std::string>{"Disk Full"});
    // Every photo asked for and not stored is counted in that one alert, those still in flight at the first
    // failure included.
    const int64_t lost = host.requests - int64_t(client.stored.size());
    ASSERT_GE(lost, 1);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(),
              std::string(storefailure::kDiskFullMessage) + "\n\n" + storefailure::lostShotsText(lost, 0));
    const auto stored = PhotoManager::instance().allPhotos();
    EXPECT_EQ(stored.size(), client.stored.size());
    EXPECT_EQ(run->iCount(), int64_t(stored.size()));
    for (const auto& item : stored)
        EXPECT_TRUE(Image::decode(files::readFile(item->photoFullPath(), kTestFileBytes).valueOr({})).ok());
    PhotoManager::instance().reloadData();
    EXPECT_EQ(PhotoManager::instance().allPhotos().size(), stored.size());
}

// A live photo whose movie a full disk keeps from being written is kept as a still, and the person is told so.
TEST_F(PhotoCaptureProcessorTest, ALiveMovieTheDiskCannotTakeIsCountedInTheDiskFullAlert)
{
    ASSERT_NO_FATAL_FAILURE(shootALivePhoto());
    advance(2);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return photos->idle(); }, storeTimeout));
    photos->waitForStore(storeTimeout);
    ASSERT_FALSE(client.stored.empty());
    const uintmax_t photoSize = std::filesystem::file_size(client.stored[0]->photoFullPath());
    const uintmax_t movieSize = std::filesystem::file_size(client.stored[0]->livePhotoPath());
    ASSERT_GT(movieSize, 2 * photoSize + 8192);
    {
        FileSizeLimit full(photoSize + 8192);
        run->Stop();
        ASSERT_TRUE(shootUntil([&] { return !run->sessionRunning() && client.stored.size() == 2; }));
        advance(2);
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !host.alerts.empty(); }, storeTimeout));
    }
    EXPECT_EQ(host.alerts, std::vector<std::string>{"Disk Full"});
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(),
              std::string(storefailure::kDiskFullMessage) + "\n\n" + storefailure::lostShotsText(0, 1));
    EXPECT_FALSE(std::filesystem::exists(client.stored[1]->livePhotoPath()));
}

TEST_F(PhotoCaptureProcessorTest, AFailedPhotoIsACaptureErrorThatEndsTheShot)
{
    defaults().setInteger(ShootingRun::modeOnePhoto, keys::shootingMode);
    output->simulateNextCaptureError(makeError("disk full", ShootingRun::errorDiskFull));
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !host.alerts.empty(); }));
    EXPECT_EQ(host.alerts, std::vector<std::string>{"Disk Full"});
    EXPECT_FALSE(photos->takingPhoto());
    EXPECT_FALSE(run->sessionRunning());
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    EXPECT_TRUE(client.stored.empty());
}

// A RAW shot's next shot is asked for when its capture finishes; a failed one ended the run with its error, so
// its finish asks for nothing.
TEST_F(PhotoCaptureProcessorTest, AFailedRawShotAsksForNoNextShotAtItsFinish)
{
    defaults().setInteger(ShootingRun::modeRunOf5, keys::shootingMode);
    client.request.rawEnabled = true;
    output->simulateNextCaptureError(makeError("disk full", ShootingRun::errorDiskFull));
    run->Stop();
    ASSERT_TRUE(shootUntil([&] { return !host.alerts.empty(); }));
    ASSERT_TRUE(photos->waitForStore(storeTimeout));
    // Gone with its callback queue, the output has told the processor everything, the finish included.
    host.onRequest = [] {};
    session.reset();
    output.reset();
    for (int step = 0; step < 10; ++step)
        advance(0.1);
    EXPECT_EQ(host.alerts, std::vector<std::string>{"Disk Full"});
    EXPECT_EQ(host.requests, 1);
    EXPECT_FALSE(run->sessionRunning());
    EXPECT_TRUE(client.stored.empty());
}
}

}
