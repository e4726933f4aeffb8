/*
 * Exercises CaptureSessionManager against the capture test doubles, one fixture per test.
 * makeManager creates the manager with the fixture's CaptureState, a recording delegate and an
 * optional turbo capture, and marks the back camera as in use and available. build() then runs the
 * steps in the order the manager needs: mode switches from defaults, setCaptureMode,
 * setupCaptureDeviceAndInput, setupSessionPre. It waits until the delegate reports a new start,
 * since the session starts asynchronously. Tests then read the chosen camera, inputs, outputs,
 * photo options and flags, and stop the session before rebuilding.
 */
#include "tests/zentrix_core/Capture/CaptureScreenDoubles.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/foundation/Log.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Keys.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace capturesessionmanagertests {

using av::DeviceType;

namespace {

// Records each callback as a string so tests can compare the exact order, and counts session
// starts so tests can wait for one and check which thread reported it.
class RecordingSessionDelegate : public CaptureSessionDelegate {
public:
    std::vector<std::string> calls;
    // Atomic because waitFor polls these counters while the start may be reported from another
    // thread.
    std::atomic<int> starts{0};
    // Starts reported outside the main thread; the build-order test expects this to stay zero.
    std::atomic<int> startsOffMain{0};
    void addNotifObservers() override { calls.push_back("addNotifObservers"); }
    void setupPreviewLayer() override { calls.push_back("setupPreviewLayer"); }
    // The flag chooses which of two strings is recorded, so a test can tell showing the label from
    // removing it.
    void aeCamNoPermLbl(bool shown) override
    {
        calls.push_back(shown ? "noPermissionLabel" : "removeNoPermissionLabel");
    }
    void captureSessionDidStart() override
    {
        if (!dispatch::isMainThread())
            ++startsOffMain;
        ++starts;
    }
};

// Formats as width then height, e.g. {4032, 3024} gives "4032x3024", so expected sizes can be
// written as text and print readably on failure.
std::string dimensionsText(av::Dimensions d) { return std::to_string(d.width) + "x" + std::to_string(d.height); }

class CaptureSessionManagerTest : public CaptureScreenTest {
protected:
    CaptureState state;
    std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
    std::shared_ptr<CaptureSessionManager> manager;

    // Back camera in use and available by default; tests that want the front camera override
    // setUsesBackCamera after this call. A null turbo builds without turbo capture.
    void makeManager(std::shared_ptr<TurboCapture> turbo = nullptr)
    {
        state.currentDevice = getenv("ZENTRIX_MACHINE");
        manager = std::make_shared<CaptureSessionManager>(state, delegate, std::move(turbo));
        manager->setUsesBackCamera(true);
        manager->setBackCameraAvailable(true);
    }

    // The switches as an appearance fills them, then the mode, the cameras and the first build.
    void build()
    {
        // Made only on demand, so a test that called makeManager with its own turbo keeps that
        // manager.
        if (!manager)
            makeManager();
        // Arguments go in the order portrait, live photo, RAW.
        manager->setModeSwitches(defaults().boolForKey(keys::isPortraitModeOn),
                                 defaults().boolForKey(keys::isLivePhotosOn),
                                 defaults().boolForKey(keys::isRawPhotosOn));
        manager->setCaptureMode();
        manager->setupCaptureDeviceAndInput();
        // The delegate outlives rebuilds, so starts accumulate; the count is taken first so the
        // wait only succeeds on this build's start.
        const int startsBefore = delegate->starts;
        manager->setupSessionPre();
        ASSERT_TRUE(waitFor([&] { return delegate->starts > startsBefore; }));
    }

    // Scans the session's inputs for a device carrying audio; the session must already exist.
    bool hasMicrophoneInput() const
    {
        for (const auto& input : manager->captureSession()->inputs())
            if (input->device()->hasMediaType(av::MediaType::Audio))
                return true;
        return false;
    }
};

}

// Each mode at each resolution setting: the camera shoots the size asked where it has it, else its nearest (a
// 12-megapixel camera asked for 48 MP; portrait's depth formats at 1.2 MP); the format that takes it is the later
// of those that do, and the photo output's largest photo is that size.
TEST_F(CaptureSessionManagerTest, BuildsForEveryModeAndResolutionOnTwoPhones)
{
    // One expected outcome per phone and mode, with the photo size for each resolution scale 0 to
    // 4.
    struct Row {
        const char* phone;
        const char* modeKey;   // null: standard
        DeviceType camera;
        std::array<const char*, 5> photoByScale;                  // "" when the mode chooses no format (live photos)
        bool microphone, livePhoto, depth, proRAW, fastCapture;   // zero shutter lag, fast-capture prioritisation
        bool proRAWAtScale4;   // "RESOLUTIONSCALE" 4 asks for ProRAW in every mode, where the phone has it
    };
    // A 12-megapixel camera has no 8064-wide size, so scale 4 falls back to its nearest,
    // 4032x3024.
    const std::array<const char*, 5> all12 = {"1440x1080", "2016x1512", "3264x2448", "4032x3024", "4032x3024"};
    const std::array<const char*, 5> all48 = {"1440x1080", "2016x1512", "3264x2448", "4032x3024", "8064x6048"};
    // Live photos select no format, so no size is checked for any scale.
    const std::array<const char*, 5> none = {"", "", "", "", ""};
    // For iPhone15,2 portrait uses the dual camera's depth sizes: at scale 0 the asked 1440 width
    // is nearer 640x480 than 4032x3024, and at scales 1 to 3 it is nearer 4032x3024. The older
    // phone never enables ProRAW or fast capture, even at scale 4.
    const std::vector<Row> rows = {
        {"iPhone15,2", nullptr, DeviceType::BuiltInWideAngleCamera, all48, false, false, false, false, true, true},
        {"iPhone15,2", keys::isRawPhotosOn, DeviceType::BuiltInWideAngleCamera, all48, false, false, false, true, true,
         true},
        {"iPhone15,2", keys::isLivePhotosOn, DeviceType::BuiltInWideAngleCamera, none, true, true, false, false, false,
         true},
        {"iPhone15,2",
         keys::isPortraitModeOn,
         DeviceType::BuiltInDualWideCamera,
         {"640x480", "4032x3024", "4032x3024", "4032x3024", "8064x6048"},
         false,
         false,
         true,
         false,
         false,
         true},
        {"iPhone10,4", nullptr, DeviceType::BuiltInWideAngleCamera, all12, false, false, false, false, false, false},
        {"iPhone10,4", keys::isRawPhotosOn, DeviceType::BuiltInWideAngleCamera, all12, false, false, false, false,
         false, false},
        {"iPhone10,4", keys::isLivePhotosOn, DeviceType::BuiltInWideAngleCamera, none, true, true, false, false, false,
         false},
        // No dual camera: the wide-angle camera stands in, without depth, at the size asked.
        {"iPhone10,4", keys::isPortraitModeOn, DeviceType::BuiltInWideAngleCamera, all12, false, false, false, false,
         false, false},
    };
    // Forty builds in all: each of the eight rows at each of the five scales.
    for (const Row& row : rows) {
        for (int scale = 0; scale <= 4; ++scale) {
            SCOPED_TRACE(std::string(row.phone) + " " + (row.modeKey ? row.modeKey : "standard") + " scale "
                         + std::to_string(scale));
            usePhone(row.phone);
            // Exactly the row's switch is on and the others are off; a null mode key clears all
            // three, which is standard mode.
            for (const char* key : {keys::isRawPhotosOn, keys::isLivePhotosOn, keys::isPortraitModeOn})
                defaults().setBool(row.modeKey && std::string(key) == row.modeKey, key);
            defaults().setInteger(scale, keys::resolutionScale);
            // Dropped so build() creates a fresh manager for this phone and these settings.
            manager.reset();
            build();

            auto camera = manager->currentCaptureDevice();
            ASSERT_TRUE(camera);
            EXPECT_EQ(camera->deviceType(), row.camera);
            EXPECT_EQ(manager->currentDeviceInput()->device(), camera);
            EXPECT_EQ(hasMicrophoneInput(), row.microphone);
            // The session is expected to hold exactly two outputs.
            EXPECT_EQ(manager->captureSession()->outputs().size(), 2u);
            EXPECT_TRUE(manager->captureSession()->isRunning());

            const std::string expected = row.photoByScale[size_t(scale)];
            const av::Dimensions largest = manager->stillPhotoOutput()->maxPhotoDimensions();
            const std::vector<av::Dimensions> active = camera->activeFormat()->supportedMaxPhotoDimensions();
            // Whatever the mode, the output's largest photo is one the active format takes.
            EXPECT_NE(std::find(active.begin(), active.end(), largest), active.end()) << dimensionsText(largest);
            // An empty expected size means the mode picks no format.
            if (expected.empty()) {
                EXPECT_EQ(manager->selectedFormat(), nullptr);
            } else {
                EXPECT_EQ(manager->selectedFormat(), camera->activeFormat());
                EXPECT_EQ(dimensionsText(largest), expected);
                EXPECT_EQ(camera->activeFormat()->mediaSubType(),
                          av::pixelformat::BiPlanar420FullRange);   // the later of two
            }
            const av::PhotoOutput& photo = *manager->stillPhotoOutput();
            EXPECT_EQ(photo.isLivePhotoCaptureEnabled(), row.livePhoto);
            EXPECT_EQ(photo.isDepthDataDeliveryEnabled(), row.depth);
            // Scale 4 checks ProRAW against its own column, since that scale requests ProRAW in
            // every mode.
            EXPECT_EQ(photo.isAppleProRAWEnabled(), scale == 4 ? row.proRAWAtScale4 : row.proRAW);
            EXPECT_EQ(photo.isZeroShutterLagEnabled(), row.fastCapture);
            EXPECT_EQ(photo.isFastCapturePrioritizationEnabled(), row.fastCapture);
            // Stopped so the next iteration's build starts from a session that is not running.
            manager->captureSession()->stopRunning();
        }
    }
}

// Only portrait holds a camera to the sizes of its depth formats: in every other mode a camera that also has depth
// formats shoots the size asked from all of its formats.
TEST_F(CaptureSessionManagerTest, OnlyPortraitHoldsACameraToTheSizesOfItsDepthFormats)
{
    // Only the manager and the mode are needed; photoDimensionsFor is asked directly about the
    // dual camera, with no session built.
    makeManager();
    const auto dual = av::CaptureDevice::defaultDevice(DeviceType::BuiltInDualWideCamera, av::MediaType::Video,
                                                       av::DevicePosition::Back);
    ASSERT_TRUE(dual);
    defaults().setInteger(0, keys::resolutionScale);   // 1440 wide, which no depth format of it takes
    struct Case {
        const char* modeKey;   // null: standard
        const char* expected;
    };
    const Case cases[] = {{nullptr, "1440x1080"},
                          {keys::isRawPhotosOn, "1440x1080"},
                          {keys::isLivePhotosOn, "1440x1080"},
                          {keys::isPortraitModeOn, "640x480"}};
    // Each case sets its switches and then resets the mode, so photoDimensionsFor sees that case's
    // mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeKey ? c.modeKey : "standard");
        for (const char* key : {keys::isRawPhotosOn, keys::isLivePhotosOn, keys::isPortraitModeOn})
            defaults().setBool(c.modeKey && std::string(key) == c.modeKey, key);
        manager->setCaptureMode();
        // In portrait the dual camera's depth sizes are searched: the asked 1440 width is nearer
        // 640x480 (2.25 times) than 4032x3024 (2.8 times).
        const std::optional<av::Dimensions> size = manager->photoDimensionsFor(*dual);
        ASSERT_TRUE(size);
        EXPECT_EQ(dimensionsText(*size), c.expected);
    }
}

// A plain build: delegate callbacks in order, BGRA video frames with late ones dropped, the start
// on the main thread, torch available and configuration finished.
TEST_F(CaptureSessionManagerTest, TheBuildRunsItsStepsInOrderFeedsBgraFramesDroppingLateOnesAndStartsOnTheMainThread)
{
    build();
    EXPECT_EQ(delegate->startsOffMain, 0);
    // Only these two callbacks, in this order; a permission-label call here would break the
    // comparison.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"addNotifObservers", "setupPreviewLayer"}));
    EXPECT_EQ(manager->videoDataOutput()->videoPixelFormat(), av::pixelformat::BGRA32);
    EXPECT_TRUE(manager->videoDataOutput()->alwaysDiscardsLateVideoFrames());
    EXPECT_TRUE(manager->flags().isTorchAvailable);
    // Set while the session is being configured, this flag must be clear once the build has
    // finished.
    EXPECT_FALSE(manager->flags().isSessionUnderConfiguration);
}

// Building first when there is no session; starting the one there is otherwise.
TEST_F(CaptureSessionManagerTest, SynchronizingTheStartBuildsWhenNeededAndStarts)
{
    makeManager();
    manager->setCaptureMode();
    manager->setupCaptureDeviceAndInput();
    // Simulates a start notification that has already arrived; the synchronizing call must consume
    // it.
    manager->setStartNotificationReceived(true);
    manager->synchronizeSessionStart();
    EXPECT_FALSE(manager->flags().sessionStartNotificationReceived);
    ASSERT_TRUE(waitFor([&] { return delegate->starts > 0; }));
    ASSERT_TRUE(manager->captureSession());
    const auto built = manager->captureSession();
    // Stopped so that the second synchronizing call has to start this same session again.
    built->stopRunning();
    // Counted only after the first start, so the wait below needs a later start.
    const int starts = delegate->starts;
    manager->synchronizeSessionStart();
    // A start the build queued may be told only now: the one asked for here is the one that runs the session.
    ASSERT_TRUE(waitFor([&] { return delegate->starts > starts && built->isRunning(); }));
    EXPECT_EQ(manager->captureSession(), built) << "the session there is, not a new one";
    built->stopRunning();
}

// The front pair of the older design, beside the session's own camera list.
TEST_F(CaptureSessionManagerTest, TheFrontCameraSetUpKeepsItsOwnPairAndTheTorchFollowsIt)
{
    // Sets up the front pair after a full back-camera build, so the session's own camera can be
    // compared before and after.
    build();
    const auto sessionCamera = manager->currentCaptureDevice();
    manager->setupFrontCam();
    ASSERT_TRUE(manager->frontCaptureDevice());
    EXPECT_EQ(manager->frontCaptureDevice()->position(), av::DevicePosition::Front);
    ASSERT_TRUE(manager->frontInput());
    EXPECT_EQ(manager->frontInput()->device(), manager->frontCaptureDevice());
    // The torch flag now reflects the front camera's torch, not the back camera's.
    EXPECT_EQ(manager->flags().isTorchAvailable, manager->frontCaptureDevice()->hasTorch());
    EXPECT_EQ(manager->currentCaptureDevice(), sessionCamera);
    manager->captureSession()->stopRunning();
}

TEST_F(CaptureSessionManagerTest, ACameraThatCannotBeLockedKeepsItsFormat)
{
    makeManager();
    manager->setCaptureMode();
    manager->setupCaptureDeviceAndInput();
    auto camera = manager->currentCaptureDevice();
    // Locking fails before the session is set up, so the manager cannot apply any format it
    // chooses.
    camera->simulateLockFailure(Error{"locked by another client", -11817});
    std::vector<std::string> warnings;
    // Warnings are captured through a temporary sink; setSink returns the sink it replaced, which
    // is restored afterwards.
    auto previous = zlog::setSink([&](zlog::Level level, std::string_view line) {
        if (level == zlog::Level::Warning)
            warnings.emplace_back(line);
    });
    manager->setupSessionPre();
    // Restored right after the call, so only warnings from setting up the session are captured.
    zlog::setSink(previous);
    ASSERT_TRUE(waitFor([&] { return delegate->starts > 0; }));

    // With the lock refused, no format is recorded as selected and the camera keeps a format other
    // than 1440x1080.
    EXPECT_EQ(manager->selectedFormat(), nullptr);
    EXPECT_NE(dimensionsText(camera->activeFormat()->dimensions()), "1440x1080");
    ASSERT_FALSE(warnings.empty());
    // The first warning carries the lock error's message.
    EXPECT_NE(warnings.front().find("locked by another client"), std::string::npos);
}

TEST_F(CaptureSessionManagerTest, FastCaptureOptionsStayOnAfterSwitchingToLivePhotos)
{
    // The standard build turns zero shutter lag on; this test checks that switching to live photos
    // keeps it on.
    build();
    ASSERT_TRUE(manager->stillPhotoOutput()->isZeroShutterLagEnabled());
    // Both the stored default and the manager's switches are changed, so the mode that
    // setCaptureMode derives is live photo.
    defaults().setBool(true, keys::isLivePhotosOn);
    manager->setModeSwitches(false, true, false);
    manager->setCaptureMode();
    // Reconfiguring restarts the session; the wait counts only starts that come after this point.
    const int starts = delegate->starts;
    manager->configureSessionInputsAndOutputs();
    ASSERT_TRUE(waitFor([&] { return delegate->starts > starts; }));
    EXPECT_TRUE(manager->stillPhotoOutput()->isZeroShutterLagEnabled());
    EXPECT_TRUE(manager->stillPhotoOutput()->isLivePhotoCaptureEnabled());
    // Live photos also add a microphone input to the session.
    EXPECT_TRUE(hasMicrophoneInput());
}

TEST_F(CaptureSessionManagerTest, CameraListsPerModeAndPosition)
{
    // No mode is set at first, so the first list is for standard mode.
    makeManager();
    auto types = [&](av::DevicePosition position) {
        std::vector<DeviceType> found;
        for (auto& device : manager->getAvailableCaptureDevicesForPosition(position))
            found.push_back(device->deviceType());
        return found;
    };
    // In standard mode the back list holds wide, telephoto and ultra-wide, in that order.
    EXPECT_EQ(types(av::DevicePosition::Back),
              (std::vector{DeviceType::BuiltInWideAngleCamera, DeviceType::BuiltInTelephotoCamera,
                           DeviceType::BuiltInUltraWideCamera}));
    defaults().setBool(true, keys::isPortraitModeOn);
    manager->setCaptureMode();
    ASSERT_EQ(manager->flags().currentCaptureMode, CaptureSessionFlags::modePortrait);
    EXPECT_EQ(types(av::DevicePosition::Back),
              (std::vector{DeviceType::BuiltInDualWideCamera, DeviceType::BuiltInDualCamera}));
    EXPECT_EQ(types(av::DevicePosition::Front), (std::vector{DeviceType::BuiltInTrueDepthCamera}));

    // The mode stays portrait, but this phone has no dual camera, so its back list holds only the
    // wide-angle camera.
    usePhone("iPhone10,4");
    EXPECT_EQ(types(av::DevicePosition::Back), (std::vector{DeviceType::BuiltInWideAngleCamera}));
}

TEST_F(CaptureSessionManagerTest, TheLensStepGoesRoundTheListAndDoesNothingWithoutCameras)
{
    makeManager();
    // The mode is not set, so the standard list of three back cameras is used and the index starts
    // at 0.
    manager->setupCaptureDeviceAndInput();
    ASSERT_EQ(manager->availableDevices().size(), 3u);
    // Each step moves to the next index and makes that list entry current; after the last entry it
    // wraps back to 0.
    for (int64_t expected : {1, 2, 0}) {
        EXPECT_TRUE(manager->selectNextDevice());
        EXPECT_EQ(manager->currentDeviceIndex(), expected);
        EXPECT_EQ(manager->currentCaptureDevice(), manager->availableDevices()[size_t(expected)]);
    }

    usePhone("iPod1,1");   // no camera at all
    // With no cameras, setting up leaves no current device. The lens step then returns false and
    // leaves the index at 0.
    manager->setupCaptureDeviceAndInput();
    EXPECT_EQ(manager->currentCaptureDevice(), nullptr);
    EXPECT_FALSE(manager->selectNextDevice());
    EXPECT_EQ(manager->currentDeviceIndex(), 0);
}

TEST_F(CaptureSessionManagerTest, RefusedCameraAccessShowsTheLabelAndBuildsNothing)
{
    // Access is denied before the manager exists, so the permission check sees the refusal at
    // once.
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Denied);
    makeManager();
    bool completed = false;
    manager->setupSessionCamPermissionDialogWithCompletion([&] { completed = true; });
    // The label is shown asynchronously, so the test waits for the first callback.
    ASSERT_TRUE(waitFor([&] { return !delegate->calls.empty(); }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"noPermissionLabel"}));
    EXPECT_EQ(manager->captureSession(), nullptr);
    // With access refused the completion is never called and no session is built.
    EXPECT_FALSE(completed);
}

TEST_F(CaptureSessionManagerTest, WhileTheUserDecidesASecondRequestDoesNothing)
{
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::NotDetermined);
    // When the prompt appears, the simulated user grants access.
    av::CaptureAuthorization::setAnswerWhenAsked(av::MediaType::Video, true);
    makeManager();
    manager->setupCaptureDeviceAndInput();
    int completions = 0;
    manager->setupSessionWithCompletion([&] { ++completions; });
    // The simulated user answers at once; the prompt is still up for the second request.
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::NotDetermined);
    manager->setupSessionWithCompletion([&] { completions += 100; });
    ASSERT_TRUE(waitFor([&] { return completions > 0 && delegate->starts > 0; }));
    // Only the first completion ran; the second would have added 100.
    EXPECT_EQ(completions, 1);
    // The user was asked only once.
    EXPECT_EQ(av::CaptureAuthorization::requestCount(av::MediaType::Video), 1);
    EXPECT_NE(manager->captureSession(), nullptr);
    ASSERT_FALSE(delegate->calls.empty());
    // Once access is granted, removing the label is the first delegate call.
    EXPECT_EQ(delegate->calls.front(), "removeNoPermissionLabel");
    EXPECT_TRUE(manager->tmpCompl());   // kept for the permission alert
}

// Turbo sets the back camera to its fastest format when the back camera is in use; with the front camera in use
// the back camera's format is left alone.
TEST_F(CaptureSessionManagerTest, TurboModeGetsTheBackCameraAndTheVideoFrames)
{
    // Each position gets a fresh turbo and manager.
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "back camera" : "front camera");
        auto turbo = std::make_shared<FakeTurbo>();
        makeManager(turbo);
        manager->setUsesBackCamera(back);
        build();
        // In both positions turbo receives the video data output and is set as that output's
        // sample buffer delegate.
        EXPECT_EQ(turbo->output, manager->videoDataOutput());
        EXPECT_EQ(manager->videoDataOutput()->sampleBufferDelegate(), turbo);
        if (back) {
            ASSERT_TRUE(turbo->recordingCamera);
            EXPECT_EQ(turbo->recordingCamera->position(), av::DevicePosition::Back);
        } else {
            // With the front camera in use, turbo is given no camera.
            EXPECT_FALSE(turbo->recordingCamera);
        }
        manager->captureSession()->stopRunning();
        // Released so that nothing from the back-camera pass is left over for the front-camera
        // pass.
        manager.reset();
    }
}

// connectionWithMediaType returns the first connection that has an input port of the medium, or
// null when none does.
TEST_F(CaptureSessionManagerTest, ConnectionLookupTakesTheFirstWithAPortOfTheMedium)
{
    build();
    auto connections = manager->stillPhotoOutput()->connections();
    auto video = CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, connections);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->inputPorts().front()->mediaType(), av::MediaType::Video);
    // The photo output has no audio connection, and an empty list gives null for any medium.
    EXPECT_EQ(CaptureSessionManager::connectionWithMediaType(av::MediaType::Audio, connections), nullptr);
    EXPECT_EQ(CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, {}), nullptr);
}

}
