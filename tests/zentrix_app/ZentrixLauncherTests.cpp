#include "tools/zentrix/ZentrixLauncher.h"

#include <gtest/gtest.h>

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

}
