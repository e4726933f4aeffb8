/*
 * Checks the pure math behind the manual controls: the shutter curve that maps a 0–1 slider
 * position to an exposure duration and back, the text labels for durations, the clamping of white
 * balance gains, and the comma-separated text form of ManualControlsInfo. Every test calls free
 * functions or value types only, so no device, window or run loop is involved.
 */
#include "src/Classes/ManualControls/NormalizedGains.h"
#include "src/Classes/ManualControls/ShutterCurve.h"
#include "src/ManualControlsInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace manualcontrolsmathtests {

using namespace shuttercurve;

TEST(ShutterCurveTest, PositionsAndDurationsConvertBothWays)
{
    // A format minimum of 0.5 ms is raised to the 1 ms floor, while a 2 ms minimum is above the
    // floor and is kept as it is.
    const Limits limits = limitsForFormat(0.0005, 1.0);
    EXPECT_DOUBLE_EQ(limits.min, 0.001);   // never shorter than a millisecond
    EXPECT_DOUBLE_EQ(limitsForFormat(0.002, 1.0).min, 0.002);

    struct Case {
        double position, seconds;
    };
    // Both ends of the curve map exactly onto the limits, and the midpoint pins the curve's shape.
    // Durations are checked to 1e-9 but positions only to 1e-6, because positions come back as
    // float.
    const Case cases[] = {{0, 0.001}, {0.5, 0.03221875}, {1, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_NEAR(durationForPosition(c.position, limits), c.seconds, 1e-9);
        EXPECT_NEAR(positionForDuration(c.seconds, limits), c.position, 1e-6);
    }

    // A device duration outside the curve (a format minimum below 1 ms) clamps instead of giving NaN.
    EXPECT_EQ(positionForDuration(0.0005, limits), 0.0f);
    // A duration above the maximum clamps to the top of the slider, just as one below the minimum
    // clamps to zero.
    EXPECT_EQ(positionForDuration(3.0, limits), 1.0f);
    EXPECT_FALSE(std::isnan(positionForDuration(0.0005, limits)));
}

TEST(ShutterCurveTest, DurationLabels)
{
    struct Case {
        double seconds;
        const char* label;
    };
    // Durations under one second print as a reciprocal (0.5 s gives "1/2.0", 0.05 s gives "1/20").
    // A second or more prints as seconds with two decimals.
    const Case cases[] = {{0.004, "1/250"}, {0.5, "1/2.0"}, {0.05, "1/20"},
                          {1.25, "1.25"},   {1.0, "1.00"},  {0.001, "1/1000"}};
    for (const Case& c : cases)
        EXPECT_EQ(durationLabel(c.seconds), c.label) << c.seconds;

    // The title after a typed 1/125 goes through the curve, not the slider position.
    const Limits limits{0.001, 1.0};
    // The float position can drift slightly from exactly 1/125 s on the way back, but the label
    // must still come out as "1/125".
    const float position = positionForDuration(1.0 / 125, limits);
    EXPECT_EQ(durationLabel(durationForPosition(position, limits)), "1/125");
}

TEST(NormalizedGainsTest, GainsAreClampedToOneAndTheDeviceMaximum)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and values below 1 become 1, a value above the device maximum of 4 becomes 4, and values
    // in range pass through unchanged.
    EXPECT_EQ(normalizedGains({0.5f, nan, 5.0f}, 4), (av::WhiteBalanceGains{1, 1, 4}));
    EXPECT_EQ(normalizedGains({1.5f, 1, 3.9f}, 4), (av::WhiteBalanceGains{1.5f, 1, 3.9f}));
}

TEST(ManualControlsInfoTest, TextFormRoundTripsAndShortTextPadsWithZero)
{
    // Fields in order are focal distance, shutter speed, ISO, bias, temperature and tint, each
    // written with six decimals.
    ManualControlsInfo info{0.25f, 0.5f, 400, -1.5f, 5200, -20};
    EXPECT_EQ(info.stringEncodedInfo(), "0.250000,0.500000,400.000000,-1.500000,5200.000000,-20.000000");
    EXPECT_EQ(ManualControlsInfo::manualControlObjectFromString(info.stringEncodedInfo()), info);

    // Missing trailing fields read as zero, fields past the sixth are ignored (the sixth of seven
    // gives tint 6), and empty text gives a default-constructed value.
    EXPECT_EQ(ManualControlsInfo::manualControlObjectFromString("0.1,0.2"),
              (ManualControlsInfo{0.1f, 0.2f, 0, 0, 0, 0}));
    EXPECT_EQ(ManualControlsInfo::manualControlObjectFromString("1,2,3,4,5,6,7").tint, 6);
    EXPECT_EQ(ManualControlsInfo::manualControlObjectFromString(""), ManualControlsInfo{});
}

}
