/*
 * Tests for the simulated capture device. Each fixture test picks a phone model and takes that
 * phone's back wide-angle camera. The tests check that setters throw PlatformException unless the
 * configuration lock is held, and that out-of-range values and unsupported modes are refused. They
 * also check that key observers fire once for each change, that automatic exposure and white
 * balance follow the scene set on CaptureSystem, and that zoom ramps move only as the main run
 * loop advances. One plain test checks the white-balance model's gains to temperature and tint
 * round trip.
 */
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/av/simulation/WhiteBalanceModel.h"
#include "platform/foundation/PlatformException.h"
#include "tests/av/capture/CaptureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace capturedevicetests {

using namespace av;

namespace {

class CaptureDeviceTest : public capturefixtures::CaptureTest {
protected:
    // gtest builds a new fixture for every test, so each test starts with a newly looked-up
    // camera.
    void SetUp() override
    {
        CaptureTest::SetUp();
        // The phone is chosen before the camera is looked up, so `wide` is this model's wide-angle
        // camera.
        usePhone("iPhone15,2");
        wide = capturefixtures::camera(DeviceType::BuiltInWideAngleCamera);
        // A fatal failure in SetUp stops the test body from running, so the tests can use `wide`
        // without a null check.
        ASSERT_TRUE(wide);
    }
    std::shared_ptr<CaptureDevice> wide;
};

// One guarded setter call, with a name that SCOPED_TRACE reports when its expectation fails.
struct Write {
    const char* name;
    std::function<void(CaptureDevice&)> write;
};

// One entry per lock-guarded setter. Each value must be accepted by the wide camera, because the
// test calls it again with the lock held and expects no throw. For example, the point (0.2, 0.2)
// lies inside the unit frame, lens position 0.3 lies in [0, 1], and the gains {2, 1, 2} are all at
// least 1.
std::vector<Write> writes()
{
    return {
        {"active format", [](CaptureDevice& d) { d.setActiveFormat(d.formats().front()); }},
        {"frame duration", [](CaptureDevice& d) { d.setActiveVideoMinFrameDuration(MediaTime::make(1, 30)); }},
        {"focus mode", [](CaptureDevice& d) { d.setFocusMode(FocusMode::Locked); }},
        {"focus point",
         [](CaptureDevice& d) {
             d.setFocusPointOfInterest({0.2, 0.2});
         }},
        {"lens position", [](CaptureDevice& d) { d.setFocusModeLockedWithLensPosition(0.3f); }},
        {"exposure mode", [](CaptureDevice& d) { d.setExposureMode(ExposureMode::Locked); }},
        {"exposure point",
         [](CaptureDevice& d) {
             d.setExposurePointOfInterest({0.2, 0.2});
         }},
        {"custom exposure",
         [](CaptureDevice& d) { d.setExposureModeCustom(CaptureDevice::ExposureDurationCurrent, 200); }},
        {"bias", [](CaptureDevice& d) { d.setExposureTargetBias(1); }},
        {"white balance mode", [](CaptureDevice& d) { d.setWhiteBalanceMode(WhiteBalanceMode::Locked); }},
        {"white balance gains",
         [](CaptureDevice& d) {
             d.setWhiteBalanceModeLocked({2, 1, 2});
         }},
        {"torch", [](CaptureDevice& d) { d.setTorchMode(TorchMode::On); }},
        {"flash", [](CaptureDevice& d) { d.setFlashMode(FlashMode::Auto); }},
        {"zoom", [](CaptureDevice& d) { d.setVideoZoomFactor(2); }},
        {"zoom ramp", [](CaptureDevice& d) { d.rampToVideoZoomFactor(2, 5); }},
    };
}

}

// The calls in each iteration change the device for good, for example the torch stays on. Each
// entry therefore only has to be valid, not free of side effects.
TEST_F(CaptureDeviceTest, EveryWriteNeedsTheConfigurationLock)
{
    for (const Write& w : writes()) {
        SCOPED_TRACE(w.name);
        // Without the lock the setter must throw before it changes anything.
        EXPECT_THROW(w.write(*wide), PlatformException);
        ASSERT_TRUE(wide->lockForConfiguration().ok());
        EXPECT_NO_THROW(w.write(*wide));
        wide->unlockForConfiguration();
        // One lock and one unlock leave the device unlocked, so the next entry's unlocked call
        // again tests the lock check.
        EXPECT_FALSE(wide->isLockedForConfiguration());
    }
}

TEST_F(CaptureDeviceTest, AFailedLockIsReportedAndLeavesTheLockUnheld)
{
    // While this simulated error is set, lockForConfiguration returns it instead of taking the
    // lock.
    wide->simulateLockFailure(
        Error{"locked by another process", captureerror::DeviceLockedForConfigurationByAnotherProcess});
    auto locked = wide->lockForConfiguration();
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error().code, captureerror::DeviceLockedForConfigurationByAnotherProcess);
    // The failed lock holds nothing, so the setter still throws and the torch keeps its starting
    // mode Off.
    EXPECT_THROW(wide->setTorchMode(TorchMode::On), PlatformException);
    EXPECT_EQ(wide->torchMode(), TorchMode::Off);
    // Clearing the simulated error lets the next lock succeed again.
    wide->simulateLockFailure(std::nullopt);
    EXPECT_TRUE(wide->lockForConfiguration().ok());
    wide->unlockForConfiguration();
}

TEST_F(CaptureDeviceTest, AConfigurationHolderReleasesItsOwnLockOnceAlsoWhenAChangeThrows)
{
    // An outer lock makes a missing or a second unlock visible: the count would stay at two or drop to none.
    ASSERT_TRUE(wide->lockForConfiguration().ok());
    try {
        // The holder takes a second lock on top of the outer one.
        auto configuration = DeviceConfiguration::lock(*wide);
        ASSERT_TRUE(configuration.ok());
        // The lock moves to `moved`. When the throw unwinds the scope, both objects are destroyed,
        // and only the holder that owns the lock may release it.
        auto moved = std::move(configuration.value());
        // Throwing here while the holder is alive checks that the release also happens during
        // stack unwinding.
        wide->setVideoZoomFactor(1000);   // beyond the format: raises
        FAIL() << "the zoom factor was accepted";
    } catch (const PlatformException&) {
    }
    // After unwinding, only the outer lock remains.
    EXPECT_TRUE(wide->isLockedForConfiguration());
    wide->unlockForConfiguration();
    EXPECT_FALSE(wide->isLockedForConfiguration());

    wide->simulateLockFailure(
        Error{"locked by another process", captureerror::DeviceLockedForConfigurationByAnotherProcess});
    // A refused lock comes back as the error value with its code, and it leaves no lock behind.
    auto refused = DeviceConfiguration::lock(*wide);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, captureerror::DeviceLockedForConfigurationByAnotherProcess);
    EXPECT_FALSE(wide->isLockedForConfiguration());
}

TEST_F(CaptureDeviceTest, ValuesOutsideTheLimitsAndUnsupportedModesAreRefused)
{
    ASSERT_TRUE(wide->lockForConfiguration().ok());
    // The lambdas below capture `format` by reference to read this format's limits.
    auto format = wide->activeFormat();
    const std::vector<Write> refused = {
        {"ISO above the format's",
         [&](CaptureDevice& d) {
             d.setExposureModeCustom(CaptureDevice::ExposureDurationCurrent, format->maxISO() * 2);
         }},
        {"duration above the format's",
         [&](CaptureDevice& d) { d.setExposureModeCustom(MediaTime::make(2, 1), CaptureDevice::ISOCurrent); }},
        {"lens position above 1", [](CaptureDevice& d) { d.setFocusModeLockedWithLensPosition(1.5f); }},
        {"gain below 1",
         [](CaptureDevice& d) {
             d.setWhiteBalanceModeLocked({0.5f, 1, 1});
         }},
        {"gain above the maximum",
         [&](CaptureDevice& d) {
             d.setWhiteBalanceModeLocked({d.maxWhiteBalanceGain() + 1, 1, 1});
         }},
        {"bias beyond the device's", [](CaptureDevice& d) { d.setExposureTargetBias(9); }},
        {"zoom above the format's", [&](CaptureDevice& d) { d.setVideoZoomFactor(format->videoMaxZoomFactor() + 1); }},
        {"zoom below 1", [](CaptureDevice& d) { d.setVideoZoomFactor(0.5); }},
        {"point of interest outside the frame",
         [](CaptureDevice& d) {
             d.setFocusPointOfInterest({1.2, 0.5});
         }},
        {"frame rate the format lacks",
         [](CaptureDevice& d) { d.setActiveVideoMinFrameDuration(MediaTime::make(1, 1000)); }},
        {"automatic white balance (not on phones)",
         [](CaptureDevice& d) { d.setWhiteBalanceMode(WhiteBalanceMode::AutoWhiteBalance); }},
        {"a format of another camera",
         [](CaptureDevice& d) {
             d.setActiveFormat(
                 capturefixtures::camera(DeviceType::BuiltInTrueDepthCamera, DevicePosition::Front)->formats()[0]);
         }},
    };
    // The lock is held during these calls, so each throw comes from the value or mode check, not
    // from the lock check.
    for (const Write& w : refused) {
        SCOPED_TRACE(w.name);
        EXPECT_THROW(w.write(*wide), PlatformException);
    }
    wide->unlockForConfiguration();

    // A fixed-focus front camera (iPhone 7) has no automatic focus and no focus point.
    usePhone("iPhone9,1");
    auto front = capturefixtures::camera(DeviceType::BuiltInWideAngleCamera, DevicePosition::Front);
    EXPECT_TRUE(front->isFocusModeSupported(FocusMode::Locked));
    EXPECT_FALSE(front->isFocusModeSupported(FocusMode::ContinuousAutoFocus));
    EXPECT_FALSE(front->isFocusPointOfInterestSupported());
    EXPECT_FALSE(front->hasTorch());
    // The lock is held, so the two throws that follow come from the unsupported focus mode and the
    // missing torch.
    ASSERT_TRUE(front->lockForConfiguration().ok());
    EXPECT_THROW(front->setFocusMode(FocusMode::ContinuousAutoFocus), PlatformException);
    EXPECT_THROW(front->setTorchMode(TorchMode::On), PlatformException);
    front->unlockForConfiguration();
}

TEST_F(CaptureDeviceTest, ObserversHearTheValuesTheManualControlsShow)
{
    // A missing key reads as 0, so a key never heard compares equal to 0.
    std::map<CaptureDevice::Key, int> heard;
    std::vector<CaptureDevice::ObserverToken> tokens;
    for (auto key : {CaptureDevice::Key::LensPosition, CaptureDevice::Key::ExposureDuration, CaptureDevice::Key::ISO,
                     CaptureDevice::Key::ExposureTargetOffset, CaptureDevice::Key::DeviceWhiteBalanceGains})
        tokens.push_back(wide->addObserver(key, [&heard, key](CaptureDevice&) { ++heard[key]; }));

    ASSERT_TRUE(wide->lockForConfiguration().ok());
    wide->setFocusModeLockedWithLensPosition(0.25f);
    EXPECT_EQ(heard[CaptureDevice::Key::LensPosition], 1);
    EXPECT_FLOAT_EQ(wide->lensPosition(), 0.25f);

    // Setting a custom duration and ISO changes the duration, the ISO and the offset that depends
    // on them, each notified once.
    wide->setExposureModeCustom(MediaTime::make(1, 100), wide->activeFormat()->minISO());
    EXPECT_EQ(heard[CaptureDevice::Key::ExposureDuration], 1);
    EXPECT_EQ(heard[CaptureDevice::Key::ISO], 1);
    EXPECT_EQ(heard[CaptureDevice::Key::ExposureTargetOffset], 1);
    EXPECT_NEAR(wide->exposureDuration().seconds(), 0.01, 1e-9);
    // Custom exposure away from the scene's correct exposure shows as an offset in stops.
    const SceneConditions scene = CaptureSystem::instance().scene();
    // The offset in stops is log2(duration × ISO / exposureProduct). For example, if duration ×
    // ISO is twice the scene's product, the offset is +1.
    EXPECT_NEAR(wide->exposureTargetOffset(), std::log2(0.01 * wide->ISO() / scene.exposureProduct), 1e-4);

    wide->setWhiteBalanceModeLocked({2.5f, 1, 1.5f});
    EXPECT_EQ(heard[CaptureDevice::Key::DeviceWhiteBalanceGains], 1);
    wide->unlockForConfiguration();

    // Locked and custom values stay when the light changes; only the offset moves.
    SceneConditions darker = scene;
    // Four times the exposure product lowers the offset by log2(4) = 2 stops. The locked ISO and
    // gains do not move, so only the offset observer fires a second time.
    darker.exposureProduct *= 4;
    darker.light = {3000, 0};
    CaptureSystem::instance().setScene(darker);
    EXPECT_EQ(heard[CaptureDevice::Key::ISO], 1);
    EXPECT_EQ(heard[CaptureDevice::Key::DeviceWhiteBalanceGains], 1);
    EXPECT_EQ(heard[CaptureDevice::Key::ExposureTargetOffset], 2);

    // After the tokens are removed, the lens position change below is not heard, and its count
    // stays at 1.
    for (auto token : tokens)
        wide->removeObserver(token);
    ASSERT_TRUE(wide->lockForConfiguration().ok());
    wide->setFocusModeLockedWithLensPosition(0.75f);
    wide->unlockForConfiguration();
    EXPECT_EQ(heard[CaptureDevice::Key::LensPosition], 1);
}

TEST_F(CaptureDeviceTest, AutomaticModesFollowTheScene)
{
    int isoChanges = 0;
    // With no manual mode set, the device's automatic modes are in effect.
    auto token = wide->addObserver(CaptureDevice::Key::ISO, [&](CaptureDevice&) { ++isoChanges; });
    const float brightISO = wide->ISO();
    SceneConditions darker = CaptureSystem::instance().scene();
    darker.exposureProduct *= 4;
    darker.light = {3000, 20};
    CaptureSystem::instance().setScene(darker);
    // The ISO rises in one step, not in several notified steps.
    EXPECT_EQ(isoChanges, 1);
    EXPECT_GT(wide->ISO(), brightISO);
    // Automatic exposure brings the offset back to 0 for the new scene.
    EXPECT_NEAR(wide->exposureTargetOffset(), 0, 1e-4);
    // Turning the device's gains back into temperature and tint shows the 3000 K, tint 20 light
    // set above.
    TemperatureAndTint seen = wide->temperatureAndTintValuesForDeviceWhiteBalanceGains(wide->deviceWhiteBalanceGains());
    EXPECT_NEAR(seen.temperature, 3000, 1);
    EXPECT_NEAR(seen.tint, 20, 0.1);
    EXPECT_EQ(wide->deviceWhiteBalanceGains(), wide->grayWorldDeviceWhiteBalanceGains());
    wide->removeObserver(token);
}

TEST(WhiteBalanceModel, GainsToTemperatureAndTintAndBack)
{
    for (float temperature : {2500.0f, 3000.0f, 4500.0f, 5000.0f, 6500.0f, 8000.0f, 10000.0f})
        for (float tint : {-150.0f, -40.0f, 0.0f, 75.0f, 150.0f}) {
            SCOPED_TRACE(testing::Message() << temperature << " K, tint " << tint);
            WhiteBalanceGains gains = whitebalance::gainsForTemperatureAndTint({temperature, tint});
            // Gains are normalised so that the smallest of the three is exactly 1.
            EXPECT_FLOAT_EQ(std::min({gains.redGain, gains.greenGain, gains.blueGain}), 1.0f);
            TemperatureAndTint back = whitebalance::temperatureAndTintForGains(gains);
            // The tolerance scales with the temperature, for example 1 K at 10000 K.
            EXPECT_NEAR(back.temperature, temperature, temperature * 1e-4);
            EXPECT_NEAR(back.tint, tint, 0.05);
        }
    // Warmer light needs less red and more blue gain.
    WhiteBalanceGains warm = whitebalance::gainsForTemperatureAndTint({3000, 0});
    WhiteBalanceGains cool = whitebalance::gainsForTemperatureAndTint({7000, 0});
    // A lower red-to-green ratio and a higher blue-to-green ratio at 3000 K than at 7000 K.
    EXPECT_LT(warm.redGain / warm.greenGain, cool.redGain / cool.greenGain);
    EXPECT_GT(warm.blueGain / warm.greenGain, cool.blueGain / cool.greenGain);
    // Gains back to values and back to the same gains.
    WhiteBalanceGains gains{2.2f, 1.0f, 1.7f};
    // The input gains already have a minimum of 1, so the round trip is expected to give them
    // back.
    WhiteBalanceGains again = whitebalance::gainsForTemperatureAndTint(whitebalance::temperatureAndTintForGains(gains));
    EXPECT_NEAR(again.redGain, gains.redGain, 1e-4);
    EXPECT_NEAR(again.blueGain, gains.blueGain, 1e-4);
}

TEST_F(CaptureDeviceTest, ZoomRampRunsOnTheRunLoopClock)
{
    ASSERT_TRUE(wide->lockForConfiguration().ok());
    // Rate 5 with the expected values below means 2^(5 × t): after 0.1 s the factor is 2^0.5, and
    // it reaches 2 at 0.2 s.
    wide->rampToVideoZoomFactor(2, 5);
    // The ramp keeps running after the lock is released.
    wide->unlockForConfiguration();
    EXPECT_TRUE(wide->isRampingVideoZoom());
    // Nothing moves until the run loop's clock advances.
    EXPECT_DOUBLE_EQ(wide->videoZoomFactor(), 1);
    dispatch::RunLoop::main().advance(0.1);   // half a power of two
    EXPECT_NEAR(wide->videoZoomFactor(), std::sqrt(2.0), 1e-9);
    // This reaches 0.3 s in total, past the target, so the factor stops at 2 and the ramp ends.
    dispatch::RunLoop::main().advance(0.2);
    EXPECT_DOUBLE_EQ(wide->videoZoomFactor(), 2);
    EXPECT_FALSE(wide->isRampingVideoZoom());
    // The exposure model's magnification follows the zoom factor.
    EXPECT_DOUBLE_EQ(wide->currentExposure().magnification, 2);
}

TEST_F(CaptureDeviceTest, ANewFormatBringsItsOwnFrameRates)
{
    auto fast = capturefixtures::format(*wide, 1280, 720);
    ASSERT_TRUE(fast);
    ASSERT_TRUE(wide->lockForConfiguration().ok());
    wide->setActiveFormat(fast);
    // A newly set format starts at 1/30 s, whatever the format supports.
    EXPECT_EQ(wide->activeVideoMinFrameDuration(), MediaTime::make(1, 30));
    wide->setActiveVideoMinFrameDuration(MediaTime::make(1, 240));
    // Setting both ends to 1/240 fixes the rate at 240 frames a second.
    wide->setActiveVideoMaxFrameDuration(MediaTime::make(1, 240));
    EXPECT_EQ(wide->activeVideoMinFrameDuration(), MediaTime::make(1, 240));
    wide->setActiveFormat(capturefixtures::format(*wide, 640, 480));
    // Changing the format resets the frame duration to 1/30 again.
    EXPECT_EQ(wide->activeVideoMinFrameDuration(), MediaTime::make(1, 30));
    // The 640 × 480 format has no 240 fps rate, so this is refused.
    EXPECT_THROW(wide->setActiveVideoMinFrameDuration(MediaTime::make(1, 240)), PlatformException);
    wide->unlockForConfiguration();
}

}
