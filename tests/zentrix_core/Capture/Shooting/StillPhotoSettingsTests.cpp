#include <gtest/gtest.h>

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "src/Classes/Capture/Shooting/StillPhotoSettings.h"

#include <filesystem>

namespace stillphotosettingstests {

namespace {

// A photo output on the simulated phone's back or front wide-angle camera.
std::shared_ptr<av::PhotoOutput> photoOutputOn(av::DevicePosition position,
                                               std::shared_ptr<av::CaptureSession>& session)
{
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    av::CaptureSystem::instance().usePhoneModel("iPhone15,2");
    auto device =
        av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video, position);
    auto output = av::PhotoOutput::create();
    session = av::CaptureSession::create();
    session->beginConfiguration();
    session->addInput(*av::CaptureDeviceInput::deviceInputWithDevice(device));
    session->addOutput(output);
    session->commitConfiguration();
    return output;
}

TEST(StillPhotoSettingsTest, TheFlashIsAskedForOnlyOfACameraThatHasOne)
{
    struct Case {
        av::DevicePosition position;
        av::FlashMode asked;
        av::FlashMode expected;
    };
    const Case cases[] = {
        {av::DevicePosition::Back, av::FlashMode::Auto, av::FlashMode::Auto},
        {av::DevicePosition::Back, av::FlashMode::On, av::FlashMode::On},
        {av::DevicePosition::Back, av::FlashMode::Off, av::FlashMode::Off},
        {av::DevicePosition::Front, av::FlashMode::Auto, av::FlashMode::Off},
        {av::DevicePosition::Front, av::FlashMode::On,
         av::FlashMode::Off},   // the screen lights the front camera's shots
    };
    for (const Case& c : cases) {
        std::shared_ptr<av::CaptureSession> session;
        auto output = photoOutputOn(c.position, session);
        StillPhotoRequest request;
        request.flashMode = c.asked;
        const av::PhotoSettings settings = stillPhotoSettings(*output, request, std::filesystem::temp_directory_path());
        EXPECT_EQ(settings.flashMode(), c.expected) << int(c.position) << " " << int(c.asked);
    }
}

}

}
