/*
 * Drives a LocationManager against the shared LocationSimulation on the main run loop under a
 * manual clock, so authorization answers, fixes and track playback happen only when a test drains
 * or advances the loop. A Recorder delegate keeps each callback, letting tests check what arrived,
 * in what order and at what clock time.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/LocationManager.h"
#include "platform/services/LocationSimulation.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace locationmanagertests {

using namespace services;
using dispatch::RunLoop;

namespace {

// Appends every delegate callback in arrival order; times holds the run loop clock at each
// delivery of fixes.
class Recorder : public LocationManagerDelegate {
public:
    void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>& locations) override
    {
        fixes.insert(fixes.end(), locations.begin(), locations.end());
        times.push_back(RunLoop::main().now());
    }
    void locationManagerDidFailWithError(LocationManager&, const Error& error) override
    {
        errors.push_back(error.code);
    }
    void locationManagerDidChangeAuthorization(LocationManager&) override
    {
        statuses.push_back(LocationManager::authorizationStatus());
    }
    std::vector<Location> fixes;
    std::vector<double> times;
    std::vector<int> errors;
    std::vector<LocationAuthorizationStatus> statuses;
};

class LocationManagerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // A manual clock starting at 0 makes now() and advance() deterministic; the simulation is
        // a shared instance, so it is reset and set back to NotDetermined before each test.
        RunLoop::main().useManualClock(0);
        LocationSimulation::instance().reset();
        LocationSimulation::instance().setAuthorizationStatus(LocationAuthorizationStatus::NotDetermined);
        manager = LocationManager::create();
        recorder = std::make_shared<Recorder>();
        manager->setDelegate(recorder);
    }
    void TearDown() override
    {
        // Pending work is drained before the real clock returns, so callbacks queued by one test
        // cannot run in the next.
        RunLoop::main().drain();
        RunLoop::main().useRealClock();
        TempHome::TearDown();
    }
    std::shared_ptr<LocationManager> manager;
    std::shared_ptr<Recorder> recorder;
};

}

TEST_F(LocationManagerTest, UpdatesAskedBeforeTheAnswerStartOnceWhenInUseIsGranted)
{
    LocationSimulation::instance().setPosition({-33.9, 151.2}, -5);
    // Updates are asked for before authorization; they must be held and start only once WhenInUse
    // is granted, giving exactly one status change and one fix.
    manager->startUpdatingLocation();
    manager->requestWhenInUseAuthorization();
    RunLoop::main().drain();
    EXPECT_EQ(recorder->statuses, std::vector{LocationAuthorizationStatus::AuthorizedWhenInUse});
    ASSERT_EQ(recorder->fixes.size(), 1u);
    EXPECT_EQ(recorder->fixes[0].coordinate, (Coordinate{-33.9, 151.2}));
    EXPECT_EQ(recorder->fixes[0].altitude, -5);
    ASSERT_TRUE(manager->location());
    // A second request once answered asks nothing.
    manager->requestWhenInUseAuthorization();
    RunLoop::main().drain();
    EXPECT_EQ(recorder->statuses.size(), 1u);
}

TEST_F(LocationManagerTest, ARefusalIsReportedAsDenied)
{
    // With a refusal scripted, the start made after the request ends in a single Denied error, no
    // fixes, and updating switched off.
    LocationSimulation::instance().setAnswerWhenAsked(LocationAuthorizationStatus::Denied);
    LocationSimulation::instance().setPosition({1, 2});
    manager->requestWhenInUseAuthorization();
    manager->startUpdatingLocation();
    RunLoop::main().drain();
    EXPECT_EQ(recorder->errors, std::vector{locationerror::Denied});
    EXPECT_TRUE(recorder->fixes.empty());
    EXPECT_FALSE(manager->isUpdatingLocation());
}

TEST_F(LocationManagerTest, AScriptedTrackIsFollowedOnTheRunLoopClockUntilStopped)
{
    auto trackFile = home() / "track.plist";
    plist::Array points;
    for (auto [time, latitude] : std::initializer_list<std::pair<double, double>>{{0, 10}, {2, 11}, {5, 12}})
        points.push_back(plist::Dict{{"time", time}, {"latitude", latitude}, {"longitude", 20.0}, {"altitude", 3.0}});
    // Only the points at times 0, 2 and 5 are usable.
    points.push_back(plist::Dict{{"time", 6.0}, {"longitude", 20.0}});   // no latitude: skipped
    ASSERT_TRUE(plist::writeFile(trackFile, points, plist::Format::Xml).ok());
    ASSERT_TRUE(LocationSimulation::instance().loadTrack(trackFile).ok());
    LocationSimulation::instance().setAuthorizationStatus(LocationAuthorizationStatus::AuthorizedWhenInUse);

    manager->startUpdatingLocation();
    // Three seconds cover the points at 0 and 2, delivered at clock times 0 and 2.
    RunLoop::main().advance(3);
    ASSERT_EQ(recorder->fixes.size(), 2u);
    EXPECT_EQ(recorder->times, (std::vector<double>{0, 2}));
    EXPECT_NEAR(recorder->fixes[1].timestamp - recorder->fixes[0].timestamp, 2, 1e-6);
    manager->stopUpdatingLocation();
    // Once stopped, no further point is delivered however far the clock moves.
    RunLoop::main().advance(5);
    EXPECT_EQ(recorder->fixes.size(), 2u);

    // A new start plays the track from its beginning.
    manager->startUpdatingLocation();
    // A fresh replay's three points span 5 seconds, within the 6 advanced, bringing the total to 5
    // fixes, the last at latitude 12.
    RunLoop::main().advance(6);
    ASSERT_EQ(recorder->fixes.size(), 5u);
    EXPECT_EQ(recorder->fixes.back().coordinate.latitude, 12);
}

}
