#include "src/Classes/LockScreen/ZTCaptureExtViewController.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/VisualEffectView.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CameraGridView.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/LockScreen/LockScreenCamera.h"
#include "src/Classes/LockScreen/LockScreenCameraSwitch.h"
#include "src/Classes/LockScreen/LockScreenShooting.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRawPhotos.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace ztcaptureextviewcontrollertests {

namespace {

// The lock-screen session's side: the settings it hands over (none: the fetch fails) and the buttons pressed.
class LockScreenSession : public ZTCaptureExtViewControllerDataSource, public ZTCaptureExtViewControllerDelegate {
public:
    LockScreenSession(std::optional<ZTSettingContext> settings, std::filesystem::path folder)
        : m_settings(std::move(settings)), m_folder(std::move(folder))
    {
    }
    void fetchAppContextWithCompletion(FetchCompletion completion) override
    {
        ++fetches;
        dispatch::mainQueue().async([settings = m_settings, completion] {
            completion(settings, settings ? std::nullopt : std::optional<Error>(Error{"App context is nil"}));
        });
    }
    std::filesystem::path getSessionContentUrl() const override { return m_folder; }
    void libraryButtonPressed() override { pressed.push_back("library"); }
    void settingsButtonPressed() override { pressed.push_back("settings"); }

    int fetches = 0;
    std::vector<std::string> pressed;

private:
    std::optional<ZTSettingContext> m_settings;
    std::filesystem::path m_folder;
};

ZTSettingContext settingsWith(std::function<void(ZTSettingContext&)> change)
{
    ZTSettingContext settings;
    change(settings);
    return settings;
}

}

class ZTCaptureExtViewControllerTest : public CaptureScreenTest {
protected:
    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        usePhone("iPhone16,1");
    }
    void TearDown() override
    {
        if (screen)
            screen->close();
        window.reset();
        screen.reset();
        CaptureScreenTest::TearDown();
    }

    // Shows the screen as the lock-screen capture does and lets the settings arrive.
    void open(std::optional<ZTSettingContext> settings)
    {
        session = std::make_shared<LockScreenSession>(std::move(settings), home() / "content");
        screen = std::make_shared<ZTCaptureExtViewController>(session, session);
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        dispatch::RunLoop::main().drain();
    }

    // Photos come from the camera's own queue; the run's next shot and a live photo's movie wait on the run
    // loop's clock, which goes on for as long as the state is not reached. Only a hang ends the wait.
    bool shootUntil(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + hangLimitDuration;
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            dispatch::RunLoop::main().runUntil(done, 0.05);
            advance(0.1);
        }
        return done();
    }

    // The alert on screen, if any.
    static ui::AlertPanelView* shownAlert()
    {
        const auto alerts = ui::AlertPanelView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back().get();
    }

    // Names in the session's content folder that a person never sees: a shot being built, a movie recording.
    std::vector<std::string> hiddenEntries() const
    {
        std::vector<std::string> hidden;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(home() / "content", error))
            if (entry.path().filename().string().starts_with('.'))
                hidden.push_back(entry.path().filename().string());
        return hidden;
    }

    CaptureControls& controls() { return *screen->controls(); }
    LockScreenShooting& run() { return *screen->shooting(); }
    // A finger on the view of this identifier, when it is on screen.
    static Result<void> tap(const char* identifier)
    {
        ui::View* view = ui::EventInjector::findView(identifier);
        if (!view)
            return makeError(std::string("no ") + identifier + " on screen");
        return ui::EventInjector::tap(*view);
    }

    std::shared_ptr<LockScreenSession> session;
    std::shared_ptr<ZTCaptureExtViewController> screen;
    std::shared_ptr<ui::Window> window;
};

TEST_F(ZTCaptureExtViewControllerTest, ControlsAreBuiltOnceTheSettingsArriveAndOnlyOnSystemsThatHaveThem)
{
    open(settingsWith([](ZTSettingContext& s) {
        s.previewAspect = 0;   // 16:9
        s.gridEnabled = true;
    }));
    EXPECT_EQ(session->fetches, 1);
    for (const char* identifier :
         {"captureButton", "torchButton", "switchCameraButton", "teleWideButton", "settingsButton", "libraryButton"})
        EXPECT_TRUE(dynamic_cast<ui::Button*>(ui::EventInjector::findView(identifier))) << identifier;
    EXPECT_EQ(ui::EventInjector::findView("badgeLabel"), nullptr);       // hidden until a shot
    EXPECT_EQ(ui::EventInjector::findView("countDownLabel"), nullptr);   // hidden until a self-timer
    EXPECT_TRUE(controls().libraryButton()->isEnabled());                // before the first press of the shutter
    EXPECT_TRUE(screen->cameraRunning());
    // A 16:9 preview centred on the 393 by 852 screen, the grid over it.
    const Rect preview = screen->previewImage()->frame();
    EXPECT_NEAR(preview.height(), 393 * 16.0 / 9, 0.1);
    EXPECT_NEAR(preview.midY(), 426, 0.1);
    ASSERT_TRUE(screen->gridView());
    EXPECT_EQ(screen->gridView()->frame(), preview);
    EXPECT_FALSE(run().sessionRunning());
    // The shutter sits 50 points above the bottom, centred; the settings button at the top left.
    const Rect shutter = controls().captureButton()->frame();
    EXPECT_EQ(shutter, (Rect{393 / 2.0 - 35, 852 - 50 - 70, 70, 70}));
    EXPECT_EQ(controls().infoButton()->frame().origin, (Point{20, -10}));

    screen->close();
    window.reset();
    screen.reset();
    usePhone("iPhone15,2");   // a system without the capture intent's context: a bare preview
    open(ZTSettingContext());
    EXPECT_EQ(session->fetches, 0);
    EXPECT_EQ(screen->controls(), nullptr);
    EXPECT_EQ(ui::EventInjector::findView("captureButton"), nullptr);
}

// The digits of the first count-down after the screen opened are drawn, over the preview or under the dim view;
// stopping clears them.
TEST_F(ZTCaptureExtViewControllerTest, SelfTimerDigitsAreDrawnFromTheFirstCountDownAndStoppingClearsThem)
{
    // The digits as a person sees them: white strokes in the middle of the screen (over the dark dim view, or
    // the sky and the ground of the simulated scene, which are not white).
    auto whiteInTheMiddle = [&] {
        dispatch::RunLoop::main().drain();
        const Image shown = ui::Renderer::renderView(screen->view(), 1);
        const BitmapRef bitmap = *shown.bitmap();
        int white = 0;
        for (int y = 426 - 100; y < 426 + 100; ++y)
            for (int x = 196 - 60; x < 196 + 60; ++x) {
                const uint8_t* pixel = bitmap->pixel(x, y);
                white += pixel[0] > 240 && pixel[1] > 240 && pixel[2] > 240;
            }
        return white;
    };
    for (bool dim : {false, true}) {
        SCOPED_TRACE(dim);
        open(settingsWith([dim](ZTSettingContext& s) {
            s.shootingMode = 2;
            s.timerSeconds = 1;   // 3 s
            s.dimScreenModeEnabled = dim;
        }));
        const int before = whiteInTheMiddle();
        ASSERT_TRUE(tap("captureButton"));
        EXPECT_EQ(screen->countDownLabel()->text(), "3");
        EXPECT_FALSE(screen->countDownLabel()->isHidden());
        EXPECT_EQ(screen->view().viewWithTag(ZTCaptureExtViewController::dimViewTag) != nullptr, dim);
        EXPECT_GT(whiteInTheMiddle(), before + 500);
        EXPECT_NEAR(screen->countDownLabel()->frame().midX(), 393 / 2.0, 1);
        advance(1);
        EXPECT_EQ(screen->countDownLabel()->text(), "2");
        EXPECT_GT(whiteInTheMiddle(), before + 500);

        // Under the dim view a touch anywhere is the shutter.
        ASSERT_TRUE(tap(dim ? "dimView" : "captureButton"));
        EXPECT_FALSE(run().sessionRunning());
        EXPECT_TRUE(screen->countDownLabel()->isHidden());
        EXPECT_EQ(screen->countDownLabel()->text(), "");
        EXPECT_EQ(screen->view().viewWithTag(ZTCaptureExtViewController::dimViewTag), nullptr);
        EXPECT_TRUE(controls().infoButton()->isEnabled());
        advance(2.5);   // past the end of the stopped count-down
        EXPECT_EQ(run().iCount(), 0);
        EXPECT_FALSE(run().takingPhoto());
        screen->close();
        window.reset();
        screen.reset();
    }
}

// The camera's authorisation is asked as the shutter starts a run: a refused camera starts none, which would show
// itself recording and never shoot; an allowed one shoots.
// A refused camera shows no picture and takes none: the screen says why, in the words and look of the
// application's capture screen.
TEST_F(ZTCaptureExtViewControllerTest, ARefusedCameraSaysWhyAndStartsNoRunAndAnAllowedOneShoots)
{
    for (const auto status :
         {av::AuthorizationStatus::Denied, av::AuthorizationStatus::Restricted, av::AuthorizationStatus::Authorized}) {
        SCOPED_TRACE(int(status));
        av::CaptureAuthorization::setStatus(av::MediaType::Video, status);
        const bool allowed = status == av::AuthorizationStatus::Authorized;
        EXPECT_EQ(ZTCaptureExtViewController::canStartCapture(), allowed);
        open(settingsWith([](ZTSettingContext& s) { s.shootingMode = 2; }));   // one photo
        auto* notice = dynamic_cast<ui::Label*>(ui::EventInjector::findView("camNoPermLabel"));
        EXPECT_EQ(notice != nullptr, !allowed);
        if (notice) {
            EXPECT_EQ(notice->text(), "NO CAMERA PERMISSION\nEnable camera access in device settings for Zentrix");
        }
        ASSERT_TRUE(tap("captureButton"));
        if (allowed)
            EXPECT_TRUE(shootUntil([&] { return run().iCount() == 1 && !run().takingPhoto(); }));
        else
            EXPECT_FALSE(run().sessionRunning());
        screen->close();
    }
}

TEST_F(ZTCaptureExtViewControllerTest, ShotsOfARunShowInTheBadgeAndTheLibraryThumbnail)
{
    open(settingsWith([](ZTSettingContext& s) { s.shootingMode = 3; }));   // runs of five
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() == 5 && !run().sessionRunning() && !run().takingPhoto(); }));
    advance(ZTCaptureExtViewController::blurDuration);
    EXPECT_EQ(controls().badgeLabel()->text(), "5");
    EXPECT_FALSE(controls().badgeLabel()->isHidden());
    EXPECT_FALSE(controls().libraryButton()->currentImage().isNull());
    EXPECT_TRUE(controls().infoButton()->isEnabled());

    // The buttons that lead into the application hand over to the delegate.
    ASSERT_TRUE(tap("libraryButton"));
    ASSERT_TRUE(tap("settingsButton"));
    EXPECT_EQ(session->pressed, (std::vector<std::string>{"library", "settings"}));
}

TEST_F(ZTCaptureExtViewControllerTest, ARawShotShowsItsPreviewOnTheLibraryButton)
{
    open(settingsWith([](ZTSettingContext& s) {
        s.shootingMode = 2;
        s.rawPhotosEnabled = true;
    }));
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() == 1 && !run().takingPhoto(); }));
    advance(ZTCaptureExtViewController::blurDuration);
    EXPECT_FALSE(controls().libraryButton()->currentImage().isNull());
}

TEST_F(ZTCaptureExtViewControllerTest, ClosingDuringABurstWaitsForEveryPhotoOnItsWay)
{
    open(settingsWith([](ZTSettingContext& s) { s.shootingMode = 1; }));   // the next photo is asked for at capture
    auto shotFolders = [&] {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(home() / "content", error))
            count += entry.is_directory();
        return count;
    };
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() >= 3; }));
    screen->close();
    const size_t handedOver = shotFolders();
    EXPECT_EQ(handedOver, size_t(run().iCount()));
    // Nothing lands in the folder once it is handed over.
    dispatch::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_EQ(shotFolders(), handedOver);
}

// A live photo's movie comes after its photo, recorded on for 1.5 s of the camera's clock and then written:
// closing right after the shutter still hands over both.
TEST_F(ZTCaptureExtViewControllerTest, ClosingRightAfterALiveShotWaitsForItsMovie)
{
    open(settingsWith([](ZTSettingContext& s) {
        s.shootingMode = 2;   // one photo
        s.livePhotosEnabled = true;
    }));
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return run().savedImagesCount() == 1; }, hangLimit));
    advance(1.5);   // the camera's clock; its photo and movie are still being made
    screen->close();
    const std::filesystem::path shot = home() / "content" / "0001";
    EXPECT_TRUE(std::filesystem::exists(shot / "p.im"));
    EXPECT_TRUE(std::filesystem::exists(shot / "m.dt"));
    Result<uint64_t> movie = files::fileSize(shot / "live.mov");
    ASSERT_TRUE(movie);
    EXPECT_GT(*movie, 0u);
}

// Which camera a picture shows, over all its pixels: the back camera's blue sky over green ground, or the front
// camera's warm room.
char cameraSeenIn(const uint8_t* pixels, int width, int height, size_t bytesPerRow, bool bgra)
{
    int64_t blueOverRed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = pixels + size_t(y) * bytesPerRow + size_t(x) * 4;
            blueOverRed += int(pixel[bgra ? 0 : 2]) - int(pixel[bgra ? 2 : 0]);
        }
    const int64_t mean = blueOverRed / std::max(1, width * height);
    return mean > 10 ? 'B' : mean < -30 ? 'F' : '?';
}

char cameraOfPhoto(const std::filesystem::path& photo)
{
    Result<std::vector<uint8_t>> data = files::readFile(photo, kTestFileBytes);
    Result<Image> image = data ? Image::decode(*data, 1, 64) : Result<Image>(data.error());
    Result<BitmapRef> bitmap = image ? image->bitmap() : Result<BitmapRef>(image.error());
    if (!bitmap)
        return '!';
    const Bitmap& picture = **bitmap;
    return cameraSeenIn(picture.pixels.data(), picture.width, picture.height, picture.stride(), false);
}

char cameraOfMovie(const std::filesystem::path& movie)
{
    auto generator = av::AssetImageGenerator::create(av::Asset::create(movie));
    generator->setMaximumSize({64, 64});
    Result<av::AssetImageGenerator::Image> frame =
        generator->copyImageAtTime(MediaTime::makeWithSeconds(av::livePhotoMovieHalfLength, 600));
    if (!frame)
        return '!';
    const av::PixelBuffer& picture = *frame->image;
    return cameraSeenIn(picture.baseAddress(), picture.width(), picture.height(), picture.bytesPerRow(), true);
}

// A live burst of this many camera switches. Each live shot's movie takes seconds to make: each count is a case of
// its own (cmake/Zentrix.cmake, CASE_BY_CASE).
class LockScreenLiveBurstTest : public ZTCaptureExtViewControllerTest, public testing::WithParamInterface<int> {};

// Each switch is tapped right after a photo has landed, while its movie is still being recorded. The switch waits for
// every part of the shots on their way, the movie too, so every shot keeps its own movie (of the camera that took its
// photo), and the close has nothing left to wait for.
TEST_P(LockScreenLiveBurstTest, EverySwitchWaitsForTheShotsOnTheirWaySoEachShotKeepsItsOwnMovie)
{
    const int switches = GetParam();
    open(settingsWith([](ZTSettingContext& s) {
        s.shootingMode = 1;   // continuous: a live photo's next shot comes with its movie
        s.livePhotosEnabled = true;
    }));
    ASSERT_TRUE(tap("captureButton"));
    for (int change = 0; change <= switches; ++change) {
        const int shots = run().iCount();
        ASSERT_TRUE(shootUntil([&] { return run().iCount() > shots; }));
        if (change == switches)
            break;
        const bool back = screen->cameraSwitch()->isBackCamera();
        ASSERT_TRUE(tap("switchCameraButton"));
        ASSERT_TRUE(shootUntil(
            [&] { return screen->cameraSwitch()->isBackCamera() != back && !screen->cameraSwitch()->switchingCam(); }));
    }
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_FALSE(run().sessionRunning());
    advance(2 * av::livePhotoMovieHalfLength);   // every movie recorded
    const LogCapture log;
    screen->close();
    EXPECT_FALSE(log.containsPart("stopped answering")) << testing::PrintToString(log.lines());
    EXPECT_EQ(run().photosInFlight(), 0);

    std::string photos, movies;
    for (int shot = 1; shot <= run().iCount(); ++shot) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d", shot);
        photos += cameraOfPhoto(home() / "content" / name / "p.im");
        const std::filesystem::path movie = home() / "content" / name / "live.mov";
        movies += std::filesystem::exists(movie) ? cameraOfMovie(movie) : '-';
    }
    EXPECT_EQ(movies, photos);
    int sidesChanged = 0;
    for (size_t shot = 1; shot < photos.size(); ++shot)
        sidesChanged += photos[shot] != photos[shot - 1];
    EXPECT_EQ(sidesChanged, switches) << photos;
    EXPECT_EQ(hiddenEntries(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Switches, LockScreenLiveBurstTest, testing::Values(2, 6));

// On a full disk the run stops at the first shot that cannot be written, the person is told once, when every photo
// on its way has landed, how many of the photos taken could not be written; the badge counts only the shots
// written, those stay, and a shot that failed half-built leaves nothing of itself in the session.
TEST_F(ZTCaptureExtViewControllerTest, AFullDiskStopsTheRunWithAnAlertThatCountsWhatWasLostAndKeepsTheShotsWritten)
{
    open(settingsWith([](ZTSettingContext& s) { s.shootingMode = 1; }));   // continuous, without a delay
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() >= 2; }));
    {
        const FileSizeLimit full(64 * 1024);   // no full-size photo fits
        ASSERT_TRUE(shootUntil([&] { return shownAlert() != nullptr; }));
        EXPECT_FALSE(run().sessionRunning());
        EXPECT_EQ(run().photosInFlight(), 0);
    }
    ui::AlertPanelView* alert = shownAlert();
    EXPECT_EQ(alert->title(), "Disk Full");
    const int written = run().iCount();
    const int lost = run().savedImagesCount() - written;
    EXPECT_GE(lost, 1);
    EXPECT_EQ(alert->message(),
              std::string(storefailure::kDiskFullMessage) + "\n\n" + storefailure::lostShotsText(lost, 0));
    EXPECT_EQ(controls().badgeLabel()->text(), std::to_string(written));
    size_t shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home() / "content"))
        shots += entry.is_directory() && std::filesystem::exists(entry.path() / "m.dt");
    EXPECT_EQ(shots, size_t(written));
    EXPECT_EQ(hiddenEntries(), std::vector<std::string>());
    EXPECT_TRUE(ui::EventInjector::pressButton("OK"));
    advance(1);
    EXPECT_EQ(run().iCount(), written);
    EXPECT_EQ(shownAlert(), nullptr);   // told once
}

// A quit must end whatever the camera does: its close waits for the photos on their way only for the quit's time
// left, says in the log what it gave up, and writes nothing that comes after it into the folder handed over. A quit
// that comes while an ordinary close waits cuts that wait short so.
TEST_F(ZTCaptureExtViewControllerTest, AQuitsCloseWaitsForPhotosOnTheirWayOnlyForTheQuitsTimeAndLogsWhatItGaveUp)
{
    for (bool duringAClose : {false, true}) {
        SCOPED_TRACE(duringAClose ? "during a close" : "a quit");
        std::filesystem::remove_all(home() / "content");
        open(settingsWith([](ZTSettingContext& s) {
            s.shootingMode = 2;   // one photo
            s.livePhotosEnabled = true;
        }));
        ASSERT_TRUE(tap("captureButton"));
        // The movie is recorded on for 1.5 s of the run loop's clock, which stands still during the close.
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return run().iCount() == 1; }, hangLimit));
        const LogCapture log;
        auto quit = [] {
            // The quit began long enough ago that a fifth of a second is left of its time for its own work.
            ui::Application& application = ui::Application::shared();
            application.startQuitClock(
                std::chrono::steady_clock::now()
                - std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(
                    ui::Application::quitAllowance - ui::Application::quitEndReserve - 0.2)));
            application.terminate();
        };
        if (duringAClose) {
            dispatch::mainQueue().async(quit);
            screen->close();
        } else {
            quit();
        }
        EXPECT_TRUE(log.containsPart("The quit closes the lock screen before everything on its way has landed: "
                                     + storefailure::lostShotsText(0, 1)))
            << testing::PrintToString(log.lines());
        advance(2);
        ASSERT_TRUE(shootUntil([&] { return run().photosInFlight() == 0; }));
        EXPECT_TRUE(std::filesystem::exists(home() / "content" / "0001" / "p.im"));
        EXPECT_FALSE(std::filesystem::exists(home() / "content" / "0001" / "live.mov"));
        EXPECT_EQ(hiddenEntries(), std::vector<std::string>());
        ui::Application::shared().resetForTesting();
    }
}

// The application's quit closes the lock screen while the camera still answers: the photo on its way lands.
TEST_F(ZTCaptureExtViewControllerTest, TheApplicationsQuitClosesTheScreenAfterThePhotosOnTheirWay)
{
    open(settingsWith([](ZTSettingContext& s) { s.shootingMode = 1; }));
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() >= 1; }));
    ui::Application::shared().terminate();
    EXPECT_FALSE(run().sessionRunning());
    EXPECT_EQ(run().photosInFlight(), 0);
    EXPECT_FALSE(screen->cameraRunning());
    EXPECT_EQ(run().iCount(), run().savedImagesCount());
}

// The record the application shares may hold a delay that is no time to wait: the continuous run shoots on without one.
TEST_F(ZTCaptureExtViewControllerTest, ADelayThatIsNoTimeToWaitShootsWithoutOne)
{
    for (float delay : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f}) {
        SCOPED_TRACE(delay);
        open(settingsWith([delay](ZTSettingContext& s) {
            s.shootingMode = 0;   // continuous, with the delay
            s.delayBetweenPics = delay;
        }));
        ASSERT_TRUE(tap("captureButton"));
        EXPECT_TRUE(shootUntil([&] { return run().iCount() >= 3; }));
        screen->close();
    }
}

TEST_F(ZTCaptureExtViewControllerTest, HoldingTheShutterShootsWhileHeldOnlyInTheContinuousModes)
{
    for (int64_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        open(settingsWith([mode](ZTSettingContext& s) { s.shootingMode = mode; }));
        const int before = run().iCount();
        ASSERT_TRUE(ui::EventInjector::longPress(*controls().captureButton(), 0.5));
        // Lifting the finger ends a continuous run; the run of mode 2 ends with its one photo.
        if (mode == 1) {
            EXPECT_FALSE(run().sessionRunning());
        }
        ASSERT_TRUE(shootUntil([&] { return !run().sessionRunning() && !run().takingPhoto(); }));
        if (mode == 2) {
            EXPECT_EQ(run().iCount() - before, 1);
        }
        screen->close();
    }
}

TEST_F(ZTCaptureExtViewControllerTest, WithoutStoredSettingsOneRunStartsByItselfAndNeverAgainAfterASwitch)
{
    open(std::nullopt);
    ASSERT_TRUE(screen->appContext());
    EXPECT_TRUE(run().sessionRunning());
    EXPECT_FALSE(screen->appContext()->captureAtLaunchFromWidgetEnabled);
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return !run().takingPhoto(); }));
    ASSERT_TRUE(tap("switchCameraButton"));
    EXPECT_GT(screen->blurView()->alpha(), 0.5);   // the blur covers the preview while the camera changes
    advance(LockScreenCameraSwitch::settleDelay);
    EXPECT_FALSE(screen->cameraSwitch()->isBackCamera());
    EXPECT_TRUE(screen->cameraRunning());
    EXPECT_EQ(screen->blurView()->alpha(), 0);
    EXPECT_FALSE(run().sessionRunning());
}

TEST_F(ZTCaptureExtViewControllerTest, FrontCameraLightIsAWhiteScreenAtFullBrightnessGivenBackAfter)
{
    ui::Screen::main().setBrightness(0.3);
    open(settingsWith([](ZTSettingContext& s) {
        s.defaultCameraIsRear = 1;
        s.shootingMode = 2;   // one photo
    }));
    EXPECT_FALSE(screen->cameraSwitch()->isBackCamera());
    for (int times = 0; times < 3; ++times)
        ASSERT_TRUE(tap("torchButton"));
    EXPECT_NE(screen->frontFlashView()->superview(), nullptr);
    EXPECT_EQ(ui::Screen::main().brightness(), 1.0);
    ASSERT_TRUE(tap("torchButton"));
    EXPECT_EQ(screen->frontFlashView()->superview(), nullptr);
    EXPECT_EQ(ui::Screen::main().brightness(), 0.3);

    // The end of a run puts the white screen out.
    for (int times = 0; times < 3; ++times)
        ASSERT_TRUE(tap("torchButton"));
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() == 1 && !run().sessionRunning(); }));
    EXPECT_EQ(screen->frontFlashView()->superview(), nullptr);
    EXPECT_EQ(ui::Screen::main().brightness(), 0.3);
    ASSERT_TRUE(tap("torchButton"));   // round to the flash off again

    // The light moves with the camera: the back camera's torch takes over from the white screen.
    for (int times = 0; times < 3; ++times)
        ASSERT_TRUE(tap("torchButton"));
    ASSERT_TRUE(tap("switchCameraButton"));
    advance(LockScreenCameraSwitch::settleDelay);
    ASSERT_TRUE(screen->cameraSwitch()->isBackCamera());
    EXPECT_EQ(screen->frontFlashView()->superview(), nullptr);
    EXPECT_EQ(ui::Screen::main().brightness(), 0.3);
    EXPECT_EQ(screen->camera()->device()->torchMode(), av::TorchMode::On);
}

TEST_F(ZTCaptureExtViewControllerTest, ADeviceWithOnlyAFrontCameraOpensItWhateverTheSetting)
{
    usePhone("FrontOnly1,1");
    open(settingsWith([](ZTSettingContext& s) { s.defaultCameraIsRear = 0; }));
    EXPECT_FALSE(screen->cameraSwitch()->isBackCamera());
    ASSERT_TRUE(screen->cameraRunning());
    EXPECT_EQ(screen->camera()->device()->position(), av::DevicePosition::Front);
    // No other side to change to: the switch is not offered.
    EXPECT_EQ(ui::EventInjector::findView("switchCameraButton"), nullptr);
    ASSERT_TRUE(tap("captureButton"));
    ASSERT_TRUE(shootUntil([&] { return run().iCount() >= 1; }));
}

// The alert that explains the RAW limit is up when the disk fills: "Disk Full" waits for it, as on the capture screen.
TEST_F(ZTCaptureExtViewControllerTest, RawAt48MPOnTheFrontCameraIsExplainedByAnAlertThatADiskFullWaitsFor)
{
    open(settingsWith([](ZTSettingContext& s) {
        s.rawPhotosEnabled = true;
        s.rearCamResolution = 4;
        s.shootingMode = 2;   // one photo
    }));
    ASSERT_TRUE(tap("switchCameraButton"));
    advance(LockScreenCameraSwitch::settleDelay);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "RAW Mode");
    EXPECT_EQ(shownAlert()->message(), "Front camera only supports RAW photo capture at 12MP.");
    {
        const FileSizeLimit full(1);
        run().Stop();   // the shutter, as the dim view would press it
        ASSERT_TRUE(shootUntil([&] { return !run().sessionRunning() && run().photosInFlight() == 0; }));
    }
    EXPECT_EQ(shownAlert()->title(), "RAW Mode");
    EXPECT_TRUE(ui::EventInjector::pressButton("OK"));
    advance(1);
    ASSERT_NE(shownAlert(), nullptr);
    EXPECT_EQ(shownAlert()->title(), "Disk Full");
    EXPECT_TRUE(ui::EventInjector::pressButton("OK"));
}

TEST_F(ZTCaptureExtViewControllerTest, TurningThePhoneTurnsTheControlsAndPhotosUnlessTheOrientationIsLocked)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        open(settingsWith([locked](ZTSettingContext& s) { s.lockOrientationEnabled = locked; }));
        ui::Device::current().setOrientation(ui::DeviceOrientation::LandscapeLeft);
        dispatch::RunLoop::main().drain();
        const AffineTransform turned = controls().captureButton()->transform();
        EXPECT_NEAR(std::atan2(turned.b, turned.a), locked ? 0 : M_PI / 2, 1e-9);
        EXPECT_EQ(screen->orientation(), locked ? 1 : 3);   // what the next run's photos are turned by
        ui::Device::current().setOrientation(ui::DeviceOrientation::FaceUp);
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(screen->orientation(), locked ? 1 : 3);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);
        ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
        screen->close();
    }
    window.reset();
    screen.reset();
    EXPECT_FALSE(ui::Device::current().isGeneratingDeviceOrientationNotifications())
        << "a lock screen gone stops the orientation notifications it asked for";
}

// Opened while the phone is held one way, the screen starts so: the controls stand as it is held and the run it
// starts by itself takes its photo so, as exiftool reads it, unless the orientation is locked.
TEST_F(ZTCaptureExtViewControllerTest, OpenedAsThePhoneIsHeldItsControlsAndFirstPhotoStartSo)
{
    struct Case {
        const char* name;
        ui::DeviceOrientation held;
        bool locked;
        double angle;
        const char* tag;
    };
    const Case cases[] = {
        {"landscape right", ui::DeviceOrientation::LandscapeRight, false, -M_PI / 2, "3\n"},
        {"landscape left", ui::DeviceOrientation::LandscapeLeft, false, M_PI / 2, "1\n"},
        {"upright", ui::DeviceOrientation::Portrait, false, 0, "6\n"},
        {"landscape right, locked", ui::DeviceOrientation::LandscapeRight, true, 0, "6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home() / "content");
        ui::Device::current().setOrientation(c.held);
        open(settingsWith([&](ZTSettingContext& s) {
            s.shootingMode = 2;   // one photo
            s.captureAtLaunchFromWidgetEnabled = true;
            s.lockOrientationEnabled = c.locked;
        }));
        const AffineTransform turned = controls().infoButton()->transform();
        EXPECT_NEAR(std::atan2(turned.b, turned.a), c.angle, 1e-9);
        ASSERT_TRUE(shootUntil([&] { return run().iCount() == 1 && !run().sessionRunning() && !run().takingPhoto(); }));
        const std::filesystem::path photo = home() / "content" / "0001" / "p.im";
        const std::filesystem::path out = home() / "orientation.txt";
        ASSERT_EQ(
            std::system(("exiftool -s3 -n -Orientation '" + photo.string() + "' > '" + out.string() + "'").c_str()), 0);
        const plist::Data tag = files::readFile(out, kTestFileBytes).valueOr({});
        EXPECT_EQ(std::string(tag.begin(), tag.end()), c.tag);
        screen->close();
        ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
        dispatch::RunLoop::main().drain();
    }
}

TEST_F(ZTCaptureExtViewControllerTest, LensButtonZoomsTheWideCameraTo2xThenStepsThroughTheBackCameras)
{
    open(ZTSettingContext());
    ui::Button& lens = *controls().teleWideButton();
    EXPECT_EQ(lens.currentTitle(), "1x");
    ASSERT_TRUE(tap("teleWideButton"));
    EXPECT_EQ(lens.currentTitle(), "2x");
    EXPECT_TRUE(controls().isInDigital2x());

    std::vector<std::string> titles;
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(tap("teleWideButton"));
        advance(LockScreenCameraSwitch::settleDelay);
        titles.push_back(lens.currentTitle());
        EXPECT_TRUE(screen->cameraRunning());
        advance(LockScreenCameraSwitch::settleDelay);
    }
    // Telephoto and ultra-wide, then the wide-angle camera again, which starts at 1x.
    EXPECT_EQ(titles, (std::vector<std::string>{"3x", "0.5x", "1x"}));
    EXPECT_EQ(screen->camera()->device()->videoZoomFactor(), 1);   // as the title says, not the 2x left before
    EXPECT_EQ(screen->blurView()->alpha(), 0);

    // The front has one lens: the button goes with the back camera.
    ASSERT_TRUE(tap("switchCameraButton"));
    advance(LockScreenCameraSwitch::settleDelay);
    EXPECT_TRUE(lens.isHidden());
    ASSERT_TRUE(tap("switchCameraButton"));
    advance(LockScreenCameraSwitch::settleDelay);
    EXPECT_FALSE(lens.isHidden());
    EXPECT_EQ(lens.currentTitle(), "1x");
}

// Presses in quick succession, each before the step of the one before is over, then a round of the lenses, a trip to
// the front camera and the close: a press during a step is refused, and no back camera, in use or left behind, has a
// zoom its title does not say (the camera is the phone's, which the application shoots with after the lock screen).
TEST_F(ZTCaptureExtViewControllerTest, QuickLensPressesTakeOneStepAndNoCameraKeepsAZoomItsTitleDoesNotSay)
{
    const struct {
        int presses;
        const char* settled;   // the title once the presses' step is over
    } cases[] = {{2, "3x"}, {3, "3x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.presses) + " presses");
        open(ZTSettingContext());
        const auto backCameras = LockScreenCamera::camerasAt(true);
        ui::Button& lens = *controls().teleWideButton();
        auto titleTellsTheZoom = [&](const std::string& when) {
            for (const auto& camera : backCameras) {
                const bool zoomed = camera == screen->camera()->device() && lens.currentTitle() == "2x";
                EXPECT_EQ(camera->videoZoomFactor(), zoomed ? 2 : 1) << camera->localizedName() << " " << when;
            }
        };
        for (int press = 0; press < c.presses; ++press)
            ASSERT_TRUE(tap("teleWideButton"));
        advance(2 * LockScreenCameraSwitch::settleDelay);
        EXPECT_EQ(lens.currentTitle(), c.settled);
        titleTellsTheZoom("after the quick presses");
        for (size_t press = 0; press <= backCameras.size(); ++press) {
            ASSERT_TRUE(tap("teleWideButton"));
            advance(2 * LockScreenCameraSwitch::settleDelay);
            titleTellsTheZoom("after press " + std::to_string(press + 1) + " of the round");
        }
        // On to the digital 2x, which the trip to the front camera leaves.
        for (size_t press = 0; press < backCameras.size() && lens.currentTitle() != "2x"; ++press) {
            ASSERT_TRUE(tap("teleWideButton"));
            advance(2 * LockScreenCameraSwitch::settleDelay);
        }
        ASSERT_EQ(lens.currentTitle(), "2x");
        ASSERT_TRUE(tap("switchCameraButton"));
        advance(2 * LockScreenCameraSwitch::settleDelay);
        titleTellsTheZoom("on the front camera");
        ASSERT_TRUE(tap("switchCameraButton"));
        advance(2 * LockScreenCameraSwitch::settleDelay);
        ASSERT_TRUE(tap("teleWideButton"));
        advance(LockScreenCameraSwitch::settleDelay);
        ASSERT_EQ(lens.currentTitle(), "2x");
        screen->close();
        for (const auto& camera : backCameras)
            EXPECT_EQ(camera->videoZoomFactor(), 1) << camera->localizedName() << " after the close";
        screen.reset();
        window.reset();
    }
}

// A capture mode and what the lock screen's session and shot look like in it.
struct CaptureModeCase {
    const char* name;
    std::function<void(ZTSettingContext&)> change;
    int width;               // the photo's longer side; 0 where the mode keeps no size
    const char* companion;   // the copy of the photo beside "p.im"
    bool microphone;
    bool fastCapture;

    friend void PrintTo(const CaptureModeCase& c, std::ostream* out) { *out << c.name; }
};

const CaptureModeCase captureModeCases[] = {
    {"standard", [](ZTSettingContext& s) { s.rearCamResolution = 3; }, 4032, nullptr, false, true},
    {"standardAt1440", [](ZTSettingContext& s) { s.rearCamResolution = 0; }, 1440, nullptr, false, true},
    {"live",
     [](ZTSettingContext& s) {
         s.livePhotosEnabled = true;
         s.rawPhotosEnabled = true;
     },
     0, "live.mov", true, false},
    {"RAW",
     [](ZTSettingContext& s) {
         s.rawPhotosEnabled = true;
         s.rearCamResolution = 3;
     },
     4032, "raw.dng", false, true},
    {"RAWAt48MP",
     [](ZTSettingContext& s) {
         s.rawPhotosEnabled = true;
         s.rearCamResolution = 4;
     },
     8064, "raw.dng", false, true},
    // The depth camera's format for the width is one with depth data; its photos keep that format's size.
    {"portrait",
     [](ZTSettingContext& s) {
         s.portraitDepthEnabled = true;
         s.livePhotosEnabled = true;
         s.rearCamResolution = 3;
     },
     0, "portrait.dt", false, false},
};

// Each mode shoots full-size photos, which takes seconds: each is a case of its own, and CTest runs them side by
// side (cmake/Zentrix.cmake, CASE_BY_CASE).
class ZTCaptureExtCaptureModeTest : public ZTCaptureExtViewControllerTest,
                                    public testing::WithParamInterface<CaptureModeCase> {};

// Each capture mode sets the session up its own way and writes its own kind of shot, at the width the rear
// resolution asks for wherever the mode keeps a size; a RAW photo's preview is what LibRaw's own tool extracts.
TEST_P(ZTCaptureExtCaptureModeTest, SetsUpTheSessionAndShootsItsKindAtTheChosenWidth)
{
    const CaptureModeCase& c = GetParam();
    open(settingsWith([&](ZTSettingContext& s) {
        s.shootingMode = 2;   // one photo
        c.change(s);
    }));
    LockScreenCamera& camera = *screen->camera();
    av::PhotoOutput& output = *camera.photoOutput();
    bool hasMicrophone = false;
    for (const auto& input : camera.session()->inputs())
        hasMicrophone = hasMicrophone || input->device()->hasMediaType(av::MediaType::Audio);
    EXPECT_EQ(hasMicrophone, c.microphone);
    EXPECT_EQ(output.isLivePhotoCaptureEnabled(), std::string(c.name) == "live");
    EXPECT_EQ(output.isDepthDataDeliveryEnabled(), std::string(c.name) == "portrait");
    EXPECT_EQ(output.isZeroShutterLagEnabled(), c.fastCapture && output.isZeroShutterLagSupported());
    EXPECT_EQ(output.isAppleProRAWEnabled(), std::string(c.name).starts_with("RAW") && output.isAppleProRAWSupported());

    ASSERT_TRUE(tap("captureButton"));
    const std::filesystem::path folder = home() / "content" / "0001";
    ASSERT_TRUE(shootUntil([&] {
        return !run().sessionRunning() && !run().takingPhoto()
            && (!c.companion || std::filesystem::exists(folder / c.companion));
    }));
    Result<std::vector<uint8_t>> photo = files::readFile(folder / "p.im", kTestFileBytes);
    ASSERT_TRUE(photo);
    if (c.companion && std::string(c.companion) != "live.mov") {
        EXPECT_EQ(*files::readFile(folder / c.companion, kTestFileBytes), *photo);
    }
    if (c.companion && std::string(c.companion) == "raw.dng") {
        EXPECT_EQ(testrawphotos::previewExtractionFault(folder / "p.im", home()), "");
    }
    if (c.width) {
        EXPECT_EQ(output.maxPhotoDimensions().width, c.width);
    }
    if (c.width && !c.companion) {
        Result<Image> decoded = Image::decode(*photo);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::max(decoded->size().width, decoded->size().height), c.width);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ZTCaptureExtCaptureModeTest, testing::ValuesIn(captureModeCases),
                         [](const testing::TestParamInfo<CaptureModeCase>& info) { return info.param.name; });

// The hardware camera button reaches the screen and takes no photo; the camera switch puts the torch out for
// the flip and lights it again on the other side.
TEST_F(ZTCaptureExtViewControllerTest, CameraButtonTakesNoPhotoAndTheTorchIsOutDuringTheFlip)
{
    open(settingsWith([](ZTSettingContext& s) { s.shootingMode = 2; }));
    const int shots = run().iCount();
    ASSERT_TRUE(ui::EventInjector::pressCameraButton());
    EXPECT_FALSE(run().sessionRunning());
    EXPECT_EQ(run().iCount(), shots);

    for (int times = 0; times < 3; ++times)
        ASSERT_TRUE(tap("torchButton"));
    std::shared_ptr<av::CaptureDevice> back = screen->camera()->device();
    EXPECT_EQ(back->torchMode(), av::TorchMode::On);
    ASSERT_TRUE(tap("switchCameraButton"));
    EXPECT_EQ(back->torchMode(), av::TorchMode::Off);
    EXPECT_FALSE(screen->cameraRunning());   // stopped in the flip's step
    advance(LockScreenCameraSwitch::settleDelay);
    EXPECT_NE(screen->frontFlashView()->superview(), nullptr);   // the front camera's light
    ASSERT_TRUE(tap("switchCameraButton"));
    EXPECT_EQ(screen->frontFlashView()->superview(), nullptr);
    advance(LockScreenCameraSwitch::settleDelay);
    EXPECT_EQ(screen->camera()->device()->torchMode(), av::TorchMode::On);
}

}
