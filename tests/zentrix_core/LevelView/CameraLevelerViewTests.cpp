/*
 * Tests how CameraLevelerView turns gravity samples into a filtered roll angle and a level flag,
 * and that monitoring takes samples from the simulated motion service only when that service
 * reports motion as available.
 */
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/services/MotionSimulation.h"
#include "src/Classes/LevelView/CameraLevelerView.h"

#include <cmath>

namespace cameralevelerviewtests {

namespace {

services::DeviceMotion withGravity(services::Vector3 gravity)
{
    services::DeviceMotion motion;
    motion.gravity = gravity;
    return motion;
}

}

TEST(CameraLevelerViewTest, RollComesFromGravityAndMovesAFifthOfTheWayEachSample)
{
    auto level = std::make_shared<CameraLevelerView>(Rect{0, 0, 300, 100});
    struct Case {
        services::Vector3 gravity;
        double roll;
        bool level;
    };
    // Gravity along +x gives a roll of 0 and counts as level; along -y and +y it gives -90 and 90.
    const Case cases[] = {{{1, 0, 0}, 0, true}, {{0, -1, 0}, -90, false}, {{0, 1, 0}, 90, false}};
    for (const Case& c : cases) {
        auto fresh = std::make_shared<CameraLevelerView>(Rect{0, 0, 300, 100});
        // Two hundred samples let the filter, which moves a fifth of the way each time, settle
        // within 1e-6 of the target.
        for (int i = 0; i < 200; ++i)
            fresh->handleDeviceMotion(withGravity(c.gravity));
        EXPECT_NEAR(fresh->filteredRollAngle(), c.roll, 1e-6) << c.roll;
        EXPECT_EQ(fresh->isLevel(), c.level) << c.roll;
    }
    level->handleDeviceMotion(withGravity({0, -1, 0}));
    // From 0 toward -90, one fifth of the way is -18.
    EXPECT_NEAR(level->filteredRollAngle(), -18, 1e-9);
    level->handleDeviceMotion(withGravity({0, -1, 0}));
    // The second step moves a fifth of the remaining -72, -14.4, ending at -32.4, written as -18
    // times 0.8 plus -18.
    EXPECT_NEAR(level->filteredRollAngle(), -18 * 0.8 - 18, 1e-9);
}

class CameraLevelerMonitoringTest : public CaptureScreenTest {
protected:
    void TearDown() override
    {
        // Resets the motion simulation so its availability setting does not carry into other
        // tests.
        services::MotionSimulation::instance().reset();
        CaptureScreenTest::TearDown();
    }
};

TEST_F(CameraLevelerMonitoringTest, MonitoringFollowsTheSimulatedMotionOnlyWhenThereIsMotion)
{
    services::MotionSimulation::instance().setDeviceMotionAvailable(false);
    auto level = std::make_shared<CameraLevelerView>(Rect{0, 0, 300, 100});
    level->startMonitoring();
    advance(1);
    // With motion unavailable, starting monitoring delivers no samples and the angle stays 0.
    EXPECT_EQ(level->filteredRollAngle(), 0);

    services::MotionSimulation::instance().setDeviceMotionAvailable(true);
    level->startMonitoring();
    advance(1);
    // Samples are delivered through the main run loop, which is drained before the angle is read.
    dispatch::RunLoop::main().drain();
    EXPECT_NE(level->filteredRollAngle(), 0);   // held upright: gravity along -y
    level->stopMonitoring();
}

}
