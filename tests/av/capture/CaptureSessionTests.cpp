/*
 * Tests the capture session's start, stop, interruption and runtime-error notifications and how
 * they affect frames reaching a preview layer. It also checks that running cannot start inside a
 * configuration and that presets choose the camera's format until the client picks one. Further
 * tests cover connections appearing and vanishing as inputs and outputs change, inputs refused
 * without access, and access being asked for only once. The fixture records the names of posted
 * session notifications with the last user info, and it removes its observers on teardown.
 */
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/PreviewLayer.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformException.h"
#include "tests/av/capture/CaptureFixtures.h"

#include <gtest/gtest.h>

namespace capturesessiontests {

using namespace av;

namespace {

class CaptureSessionTest : public capturefixtures::CaptureTest {
protected:
    // Every observer captures this, so it is removed here before the fixture is destroyed.
    void TearDown() override
    {
        for (auto token : m_tokens)
            NotificationCenter::defaultCenter().removeObserver(token);
        CaptureTest::TearDown();
    }
    // Names of the session notifications, in the order they were posted.
    std::vector<std::string>& watch(const CaptureSession& session)
    {
        // This adds one observer per notification name, each limited to posts from this session.
        for (const char* name :
             {capturesession::DidStartRunningNotification, capturesession::DidStopRunningNotification,
              capturesession::RuntimeErrorNotification, capturesession::WasInterruptedNotification,
              capturesession::InterruptionEndedNotification})
            m_tokens.push_back(
                NotificationCenter::defaultCenter().addObserver(name, &session, [this](const Notification& n) {
                    m_posted.push_back(n.name);
                    m_lastInfo = n.userInfo;
                }));
        // Returns a reference so the test can read and clear the recorded list in place.
        return m_posted;
    }
    std::vector<std::string> m_posted;
    plist::Dict m_lastInfo;
    std::vector<NotificationCenter::Token> m_tokens;
};

// On failure this records a test failure and returns nullptr, so the caller gets a null input
// instead of reaching value() on an error.
std::shared_ptr<CaptureDeviceInput> inputFor(const std::shared_ptr<CaptureDevice>& device)
{
    auto input = CaptureDeviceInput::deviceInputWithDevice(device);
    EXPECT_TRUE(input.ok());
    return input.ok() ? input.value() : nullptr;
}

}

TEST_F(CaptureSessionTest, StartStopErrorsAndInterruptionsAreNotifiedAndEndTheFrames)
{
    auto output = VideoDataOutput::create();
    auto running = capturefixtures::runCamera(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera), {});
    auto& session = *running.session;
    auto& posted = watch(session);
    EXPECT_TRUE(session.isRunning());
    session.stopRunning();
    session.startRunning();
    session.startRunning();   // running already: nothing more
    // watch was attached after runCamera had already started the session. That first start is
    // therefore not recorded, and only the stop and the next start appear.
    EXPECT_EQ(posted,
              (std::vector<std::string>{capturesession::DidStopRunningNotification,
                                        capturesession::DidStartRunningNotification}));

    auto layer = PreviewLayer::layerWithSession(running.session);
    dispatch::RunLoop::main().advance(0.1);
    const int64_t shown = layer->framesShown();
    // Under the manual clock, 0.1 s produces 3 frames on the new layer.
    EXPECT_EQ(shown, 3);

    session.simulateInterruption(capturesession::InterruptionReasonVideoDeviceInUseByAnotherClient);
    EXPECT_TRUE(session.isInterrupted());
    // The interruption notification carries its reason as a number in the user info, and 3 is
    // expected here.
    EXPECT_EQ(m_lastInfo[capturesession::InterruptionReasonKey].numberOr(0), 3);
    dispatch::RunLoop::main().advance(0.1);
    // While the session is interrupted no frames arrive, so the count stays put.
    EXPECT_EQ(layer->framesShown(), shown);
    session.simulateInterruptionEnded();
    dispatch::RunLoop::main().advance(0.1);
    // Once the interruption ends, frames resume at the same rate: 3 more in 0.1 s.
    EXPECT_EQ(layer->framesShown(), shown + 3);

    posted.clear();
    session.simulateRuntimeError(Error{"Disk full", captureerror::DiskFull});
    EXPECT_FALSE(session.isRunning());
    // A runtime error stops the session. Its notification comes before the stop notification, and
    // no frames follow.
    EXPECT_EQ(posted,
              (std::vector<std::string>{capturesession::RuntimeErrorNotification,
                                        capturesession::DidStopRunningNotification}));
    dispatch::RunLoop::main().advance(0.1);
    EXPECT_EQ(layer->framesShown(), shown + 3);
}

TEST_F(CaptureSessionTest, RunningCannotStartInsideAConfiguration)
{
    auto session = CaptureSession::create();
    session->beginConfiguration();
    // startRunning throws between beginConfiguration and commitConfiguration; after the commit,
    // the same call succeeds.
    EXPECT_THROW(session->startRunning(), PlatformException);
    session->commitConfiguration();
    EXPECT_NO_THROW(session->startRunning());
    session->stopRunning();
}

TEST_F(CaptureSessionTest, PresetsChooseTheCameraFormatUntilTheClientChoosesOne)
{
    usePhone("iPhone15,2");
    auto wide = capturefixtures::camera(DeviceType::BuiltInWideAngleCamera);
    auto session = CaptureSession::create();
    session->addInput(inputFor(wide));
    // Adding the input applies the session's current preset to the camera at once.
    EXPECT_EQ(wide->activeFormat()->dimensions(), (Dimensions{1920, 1080}));   // the default High preset

    session->setSessionPreset(SessionPreset::Photo);
    // The Photo preset switches to a 4:3 format whose largest photo is 8064 x 6048.
    EXPECT_EQ(wide->activeFormat()->dimensions(), (Dimensions{1920, 1440}));
    EXPECT_EQ(wide->activeFormat()->supportedMaxPhotoDimensions().back(), (Dimensions{8064, 6048}));
    session->setSessionPreset(SessionPreset::Preset1280x720);
    EXPECT_EQ(wide->activeFormat()->dimensions(), (Dimensions{1280, 720}));
    EXPECT_FALSE(session->canSetSessionPreset(SessionPreset::Preset3840x2160));
    // A preset the camera cannot meet is reported by canSetSessionPreset, and setting it anyway
    // throws.
    EXPECT_THROW(session->setSessionPreset(SessionPreset::Preset3840x2160), PlatformException);

    capturefixtures::useFormat(*wide, 4032, 3024);
    // Choosing a camera format directly switches the session to the InputPriority preset.
    EXPECT_EQ(session->sessionPreset(), SessionPreset::InputPriority);

    // A phone whose front camera has no 720p video cannot take it with that preset.
    usePhone("iPhone3,1");
    auto oldSession = CaptureSession::create();
    oldSession->setSessionPreset(SessionPreset::Preset1280x720);
    auto front = inputFor(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera, DevicePosition::Front));
    // The current preset is checked against a new input. Under the 720p preset the front camera is
    // refused, and the Photo preset then accepts it.
    EXPECT_FALSE(oldSession->canAddInput(front));
    EXPECT_THROW(oldSession->addInput(front), PlatformException);
    oldSession->setSessionPreset(SessionPreset::Photo);
    EXPECT_TRUE(oldSession->canAddInput(front));
}

TEST_F(CaptureSessionTest, ConnectionsFollowInputsAndOutputs)
{
    usePhone("iPhone15,2");
    auto session = CaptureSession::create();
    auto photo = PhotoOutput::create();
    auto video = VideoDataOutput::create();
    session->addOutput(photo);
    session->addOutput(video);
    EXPECT_FALSE(session->canAddOutput(PhotoOutput::create()));   // one of each kind
    auto layer = PreviewLayer::layerWithSession(session);
    // Outputs have no video connection until a video input is added.
    EXPECT_FALSE(photo->connectionWithMediaType(MediaType::Video));

    auto back = inputFor(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera));
    session->addInput(back);
    // A second camera is refused while one is already in the session.
    EXPECT_FALSE(session->canAddInput(inputFor(capturefixtures::camera(DeviceType::BuiltInUltraWideCamera))));
    ASSERT_TRUE(photo->connectionWithMediaType(MediaType::Video));
    ASSERT_TRUE(video->connectionWithMediaType(MediaType::Video));
    ASSERT_TRUE(layer->connection());
    // The data output gets the sensor's landscape-right orientation, while the preview layer gets
    // portrait.
    EXPECT_EQ(video->connectionWithMediaType(MediaType::Video)->videoOrientation(), VideoOrientation::LandscapeRight);
    EXPECT_EQ(layer->connection()->videoOrientation(), VideoOrientation::Portrait);
    EXPECT_FALSE(layer->connection()->isVideoMirrored());
    // The back camera's preview is not mirrored, and setting mirroring on its connection throws.
    EXPECT_THROW(layer->connection()->setVideoMirrored(true), PlatformException);

    // The microphone reaches the photo output (for live photos) and not the video frames.
    auto microphone = inputFor(CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio));
    session->addInput(microphone);
    EXPECT_TRUE(photo->connectionWithMediaType(MediaType::Audio));
    EXPECT_FALSE(video->connectionWithMediaType(MediaType::Audio));

    // Removing the camera removes every video connection, including the preview layer's.
    session->removeInput(back);
    EXPECT_FALSE(photo->connectionWithMediaType(MediaType::Video));
    EXPECT_FALSE(layer->connection());
    session->addInput(inputFor(capturefixtures::camera(DeviceType::BuiltInTrueDepthCamera, DevicePosition::Front)));
    ASSERT_TRUE(layer->connection());
    // With a front camera the preview mirrors, but the video data output does not.
    EXPECT_TRUE(layer->connection()->isVideoMirrored());
    EXPECT_FALSE(video->connectionWithMediaType(MediaType::Video)->isVideoMirrored());

    session->removeOutput(video);
    // A removed output loses its session and all its connections.
    EXPECT_FALSE(video->session());
    EXPECT_TRUE(video->connections().empty());
}

TEST_F(CaptureSessionTest, InputsAreRefusedWithoutCameraAccess)
{
    CaptureAuthorization::setStatus(MediaType::Video, AuthorizationStatus::Denied);
    auto input = CaptureDeviceInput::deviceInputWithDevice(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera));
    ASSERT_FALSE(input.ok());
    // With access denied, input creation fails with the not-authorized code instead of producing
    // an input.
    EXPECT_EQ(input.error().code, captureerror::ApplicationIsNotAuthorizedToUseDevice);

    CaptureAuthorization::setStatus(MediaType::Video, AuthorizationStatus::Authorized);
    // An injected creation failure makes input creation fail even with access granted; the next
    // test's SetUp clears it with std::nullopt.
    CaptureDeviceInput::simulateCreationFailure(Error{"busy", captureerror::DeviceWasDisconnected});
    EXPECT_FALSE(
        CaptureDeviceInput::deviceInputWithDevice(capturefixtures::camera(DeviceType::BuiltInWideAngleCamera)).ok());
}

TEST_F(CaptureSessionTest, AccessIsAskedOnceWhileUndecided)
{
    CaptureAuthorization::setStatus(MediaType::Video, AuthorizationStatus::NotDetermined);
    // The simulated prompt will answer no when it is shown.
    CaptureAuthorization::setAnswerWhenAsked(MediaType::Video, false);
    std::atomic<int> answers{0};
    std::atomic<bool> granted{true};
    CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool yes) {
        granted = yes;
        ++answers;
    });
    CaptureDevice::requestAccessForMediaType(MediaType::Video, [&](bool yes) {
        granted = granted && yes;
        ++answers;
    });
    // Runs the main queue until both handlers have answered; the run is bounded by the default
    // limit.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return answers == 2; }));
    EXPECT_FALSE(granted);
    // Two requests made while undecided prompt only once. Both handlers receive that one answer,
    // and the stored status becomes Denied.
    EXPECT_EQ(CaptureAuthorization::requestCount(MediaType::Video), 1);
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(MediaType::Video), AuthorizationStatus::Denied);
}

}
