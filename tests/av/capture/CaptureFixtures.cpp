/*
 * Helpers for the capture tests. They find a camera and one of its bi-planar video-range formats
 * of a given size, and start a session on that camera with chosen outputs. The CaptureTest fixture
 * puts the main run loop on a manual clock and grants video and audio access. It also clears any
 * injected input failure and selects the unknown simulated phone. TearDown drains pending
 * main-queue work before going back to the real clock.
 */
#include "tests/av/capture/CaptureFixtures.h"

#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/capture/device/DiscoverySession.h"

using namespace av;

namespace capturefixtures {

std::shared_ptr<CaptureDevice> camera(DeviceType type, DevicePosition position)
{
    return CaptureDevice::defaultDevice(type, MediaType::Video, position);
}

CaptureDeviceFormatRef format(const CaptureDevice& device, int width, int height)
{
    // A format matches only if it is bi-planar video-range and exactly the requested size. The
    // function returns nullptr when no format matches.
    for (const auto& f : device.formats())
        if (f->mediaSubType() == pixelformat::BiPlanar420VideoRange && f->dimensions() == Dimensions{width, height})
            return f;
    return nullptr;
}

void useFormat(CaptureDevice& device, int width, int height)
{
    auto chosen = format(device, width, height);
    // A missing format or a failed lock is recorded as a test failure, but the call goes on
    // regardless.
    EXPECT_TRUE(chosen) << width << "x" << height;
    EXPECT_TRUE(device.lockForConfiguration().ok());
    device.setActiveFormat(chosen);
    device.unlockForConfiguration();
}

RunningCamera runCamera(const std::shared_ptr<CaptureDevice>& device,
                        const std::vector<std::shared_ptr<CaptureOutput>>& outputs, int width, int height)
{
    auto session = CaptureSession::create();
    auto input = CaptureDeviceInput::deviceInputWithDevice(device);
    EXPECT_TRUE(input.ok());
    session->beginConfiguration();
    session->addInput(input.value());
    for (const auto& output : outputs)
        session->addOutput(output);
    // The format is set after the input has been added, because adding an input lets the session
    // preset choose a format. Choosing one here overrides that choice.
    useFormat(*device, width, height);
    session->commitConfiguration();
    session->startRunning();
    return {session, device};
}

// TempHome's setup runs first, and every later step resets shared simulated state that an earlier
// test may have changed.
void CaptureTest::SetUp()
{
    TempHome::SetUp();
    dispatch::RunLoop::main().useManualClock(1000);
    CaptureAuthorization::reset();
    CaptureAuthorization::setStatus(MediaType::Video, AuthorizationStatus::Authorized);
    CaptureAuthorization::setStatus(MediaType::Audio, AuthorizationStatus::Authorized);
    CaptureDeviceInput::simulateCreationFailure(std::nullopt);
    usePhone("x86_64");
}

void CaptureTest::TearDown()
{
    // Work still queued on the main loop runs under the manual clock before the real clock
    // returns.
    dispatch::RunLoop::main().drain();
    dispatch::RunLoop::main().useRealClock();
    TempHome::TearDown();
}

void CaptureTest::usePhone(const std::string& machineIdentifier)
{
    CaptureSystem::instance().usePhoneModel(machineIdentifier);
    CaptureSystem::instance().setScene({});
}

}
