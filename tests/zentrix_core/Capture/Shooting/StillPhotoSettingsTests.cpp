/*
 * Tests how stillPhotoSettings turns a StillPhotoRequest into the av::PhotoSettings for a shot,
 * using the simulated capture system. The helper photoOutputOn builds a session with a wide-angle
 * camera and a photo output, and each test passes that output and a request to stillPhotoSettings.
 * It then checks the flash mode and the maximum photo size of the returned settings.
 */
#include <gtest/gtest.h>

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "src/Classes/Capture/Shooting/StillPhotoSettings.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

namespace stillphotosettingstests {

namespace {

// A photo output on the simulated phone's back or front wide-angle camera.
std::shared_ptr<av::PhotoOutput> photoOutputOn(av::DevicePosition position,
                                               std::shared_ptr<av::CaptureSession>& session)
{
    // Video access is authorized before any device is looked up, so the session can be given the
    // camera input.
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    // Picks the simulated phone model whose cameras defaultDevice then returns.
    av::CaptureSystem::instance().usePhoneModel("iPhone15,2");
    auto device =
        av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video, position);
    auto output = av::PhotoOutput::create();
    // The session goes out through the reference so the caller keeps it alive while the output is
    // in use.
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
    // Only the back camera keeps the mode asked; the front one gets Off for both Auto and On.
    const Case cases[] = {
        {av::DevicePosition::Back, av::FlashMode::Auto, av::FlashMode::Auto},
        {av::DevicePosition::Back, av::FlashMode::On, av::FlashMode::On},
        {av::DevicePosition::Back, av::FlashMode::Off, av::FlashMode::Off},
        {av::DevicePosition::Front, av::FlashMode::Auto, av::FlashMode::Off},
        {av::DevicePosition::Front, av::FlashMode::On,
         av::FlashMode::Off},   // the screen lights the front camera's shots
    };
    for (const Case& c : cases) {
        // A fresh session and output for each case keeps one case's settings from carrying into
        // the next.
        std::shared_ptr<av::CaptureSession> session;
        auto output = photoOutputOn(c.position, session);
        StillPhotoRequest request;
        request.flashMode = c.asked;
        const av::PhotoSettings settings = stillPhotoSettings(*output, request, std::filesystem::temp_directory_path());
        // The enums are printed as ints so a failure names its case.
        EXPECT_EQ(settings.flashMode(), c.expected) << int(c.position) << " " << int(c.asked);
    }
}

// A shot asks for the size nearest the width asked among the camera's sizes up to the output's largest: never one
// above it, which the output would refuse, and a smaller one asked for is still the one taken.
TEST(StillPhotoSettingsTest, ThePhotoAskedIsTheNearestOfTheSizesUpToTheOutputsLargest)
{
    std::shared_ptr<av::CaptureSession> session;
    auto output = photoOutputOn(av::DevicePosition::Back, session);
    auto camera = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    const av::Dimensions largest{1440, 1080};
    // Looks for a format that offers 1440x1080 as a maximum photo size, so the output's limit can
    // be set to it.
    for (const av::CaptureDeviceFormatRef& format : camera->formats()) {
        const auto& sizes = format->supportedMaxPhotoDimensions();
        if (std::find(sizes.begin(), sizes.end(), largest) != sizes.end()) {
            // The active format is changed only while the configuration lock is held; the test
            // stops if the lock fails.
            auto configuration = av::DeviceConfiguration::lock(*camera);
            ASSERT_TRUE(configuration);
            camera->setActiveFormat(format);
            break;
        }
    }
    output->setMaxPhotoDimensions(largest);

    struct Case {
        int32_t width;
        av::Dimensions expected;
    };
    // 640 is below the cap and gives 640x480. 4032 and 8064 would pick sizes above 1440x1080, so
    // they get the cap instead.
    const Case cases[] = {{640, {640, 480}}, {1440, largest}, {4032, largest}, {8064, largest}};
    for (const Case& c : cases) {
        // Each width runs with RAW off and on, and both must give the same size.
        for (bool raw : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + (raw ? " RAW" : ""));
            StillPhotoRequest request;
            request.rawEnabled = raw;
            // The list offers sizes above the output's limit, so the cap is what decides.
            request.supportedMaxPhotoDimensions = {{640, 480}, {1440, 1080}, {4032, 3024}, {8064, 6048}};
            request.resolutionWidth = c.width;
            const av::PhotoSettings settings =
                stillPhotoSettings(*output, request, std::filesystem::temp_directory_path());
            const av::Dimensions asked = settings.maxPhotoDimensions();
            EXPECT_EQ((std::pair{asked.width, asked.height}), (std::pair{c.expected.width, c.expected.height}));
        }
    }
}

}

}
