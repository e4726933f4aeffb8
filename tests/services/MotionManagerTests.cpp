/*
 * Checks the motion service against its simulation: gravity derived from an attitude, and device
 * motion samples delivered on a timer. The sampling test drives the main run loop on a manual
 * clock, so sample counts follow the time advanced, and it resets the shared MotionSimulation
 * before and after.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/services/MotionManager.h"
#include "platform/services/MotionSimulation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace motionmanagertests {

using namespace services;
using dispatch::RunLoop;

TEST(DeviceMotion, GravityFollowsTheAttitude)
{
    struct Case {
        const char* held;
        Attitude attitude;
        Vector3 gravity;
    };
    // Angles are in radians, and each expected gravity is a unit vector. Turning an upright device
    // about the vertical leaves gravity unchanged.
    for (const Case& c : std::initializer_list<Case>{
             {"flat, face up", {0, 0, 0}, {0, 0, -1}},
             {"upright in portrait", {0, M_PI / 2, 0}, {0, -1, 0}},
             {"on its side", {M_PI / 2, 0, 0}, {1, 0, 0}},
             {"upright, turned to face west", {0, M_PI / 2, M_PI / 2}, {0, -1, 0}},
         }) {
        SCOPED_TRACE(c.held);
        Vector3 g = gravityForAttitude(c.attitude);
        EXPECT_NEAR(g.x, c.gravity.x, 1e-12);
        EXPECT_NEAR(g.y, c.gravity.y, 1e-12);
        EXPECT_NEAR(g.z, c.gravity.z, 1e-12);
    }
}

TEST(MotionManager, SamplesComeAtTheIntervalOnTheGivenQueue)
{
    RunLoop::main().useManualClock(0);
    MotionSimulation::instance().reset();
    MotionSimulation::instance().setAttitude({M_PI / 2, 0, 0});
    std::vector<DeviceMotion> samples;
    {
        MotionManager motion;
        motion.setDeviceMotionUpdateInterval(0.02);
        motion.startDeviceMotionUpdates(
            dispatch::mainQueue(), [&](const std::optional<DeviceMotion>& sample, const std::optional<Error>& error) {
                EXPECT_TRUE(dispatch::isMainThread());
                EXPECT_FALSE(error);
                samples.push_back(*sample);
            });
        // 0.1 s at a 0.02 s interval gives 5 samples. The attitude set above puts gravity along
        // +x.
        RunLoop::main().advance(0.1);
        ASSERT_EQ(samples.size(), 5u);
        EXPECT_NEAR(samples.back().gravity.x, 1, 1e-12);
        EXPECT_TRUE(motion.isDeviceMotionActive());
        motion.stopDeviceMotionUpdates();
        RunLoop::main().advance(0.1);
        // After stopping, a further 0.1 s adds no sample.
        EXPECT_EQ(samples.size(), 5u);

        // Without device motion nothing starts.
        MotionSimulation::instance().setDeviceMotionAvailable(false);
        motion.startDeviceMotionUpdates(dispatch::mainQueue(), [&](auto&, auto&) { samples.push_back({}); });
        RunLoop::main().advance(0.1);
        EXPECT_FALSE(motion.isDeviceMotionActive());
        EXPECT_EQ(samples.size(), 5u);
    }
    MotionSimulation::instance().reset();
    RunLoop::main().useRealClock();
}

}
