#include "tools/zentrix/ZentrixLauncher.h"

#include <gtest/gtest.h>

TEST(ZentrixLauncher, ReadsDeviceHomeAndScript)
{
    auto options = launcher::parseArguments({"--device", "iPhone12,1", "--home", "/tmp/h", "--script", "-"});
    ASSERT_TRUE(options.ok());
    EXPECT_EQ(options->device, "iPhone12,1");
    EXPECT_EQ(options->home, std::filesystem::path("/tmp/h"));
    EXPECT_EQ(options->script, "-");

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
    EXPECT_FALSE(launcher::prepareProcess(LaunchOptions{"Nokia3310", std::nullopt, std::nullopt}).ok());
}
