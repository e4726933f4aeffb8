#include "tools/zentrix/ZentrixLauncher.h"

#include "platform/av/simulation/DeviceCatalogue.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace zentrixlaunchertests {

TEST(ZentrixLauncher, ReadsDeviceHomeAndScript)
{
    auto options = launcher::parseArguments({"--device", "iPhone12,1", "--home", "/tmp/h", "--script", "-", "--flickr",
                                             "https://127.0.0.1:8443", "--trust", "/tmp/ca.pem"});
    ASSERT_TRUE(options.ok());
    EXPECT_EQ(options->device, "iPhone12,1");
    EXPECT_EQ(options->home, std::filesystem::path("/tmp/h"));
    EXPECT_EQ(options->script, "-");
    EXPECT_EQ(options->flickrServer, "https://127.0.0.1:8443");
    EXPECT_EQ(options->trust, std::filesystem::path("/tmp/ca.pem"));

    auto none = launcher::parseArguments({});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->device.empty());
    EXPECT_FALSE(none->home);
    EXPECT_FALSE(none->script);
}

TEST(ZentrixLauncher, RefusesUnknownOptionsMissingValuesAndUnknownDevices)
{
    EXPECT_FALSE(launcher::parseArguments({"--camera", "x"}).ok());
    EXPECT_FALSE(launcher::parseArguments({"--script"}).ok());
    EXPECT_FALSE(launcher::parseArguments({"--home", ""}).ok());
    LaunchOptions unknownDevice;
    unknownDevice.device = "Nokia3310";
    EXPECT_FALSE(launcher::prepareProcess(unknownDevice).ok());
}

// Every device `--device` offers is simulated as that device, with the cameras it has: never the catalogue's
// unknown machine with its one back camera.
TEST(ZentrixLauncher, EveryDeviceOfferedHasItsOwnCameras)
{
    for (const ui::DeviceModel& device : ui::DeviceModel::catalogue()) {
        SCOPED_TRACE(device.machineIdentifier);
        const av::PhoneModel phone = av::DeviceCatalogue::model(device.machineIdentifier);
        EXPECT_TRUE(phone.known);
        EXPECT_EQ(phone.marketingName, device.marketingName);
        auto at = [&](av::DevicePosition position) {
            return std::count_if(phone.cameras.begin(), phone.cameras.end(),
                                 [&](const av::CameraDescription& camera) { return camera.position == position; });
        };
        EXPECT_GT(at(av::DevicePosition::Front), 0);
        if (device.machineIdentifier != "FrontOnly1,1") {
            EXPECT_GT(at(av::DevicePosition::Back), 0);
        }
    }
}

namespace {

class ZentrixLauncherEnd : public TempHome {};

}

// The application's end ends the GPU pipeline's work before the process exits, whose exit handlers destroy what
// Mesa's renders use: a render held on the pipeline's queue (it waits for the main queue, which nothing serves before
// the end) has been done when the end returns. The end comes once per process: in a death test's child, started afresh.
TEST_F(ZentrixLauncherEnd, TheApplicationsEndEndsTheGPUPipelinesWork)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> rendered = false;
            runAsynchronouslyOnVideoProcessingQueue([&] {
                dispatch::mainQueue().sync([] {});
                rendered = bool(makeLumio<LumioColorAdjustFilter>()->imageByFilteringImage(Image(Bitmap(2, 2))));
            });
            const bool ended = launcher::endApplication(ui::Application::shared());
            if (!rendered)
                std::_Exit(1);   // the render still held: the exit would destroy what it uses
            std::exit(ended ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}
