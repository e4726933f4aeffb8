#pragma once
#include "platform/ui/app/Orientation.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_app/ScreenRoutes.h"
#include "tests/zentrix_app/WatchedWaits.h"
#include "tools/zentrix/ScriptDriver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZentrixAppDelegate;
class SimulatedSocialNetwork;

// The whole application as the driver starts it (its own home, the real capture screen and its neighbours), on
// the run loop's manual clock, walked by a person's steps along the routes of ScreenRoutes.h.
class WholeApplicationTest : public TempHome {
protected:
    void SetUp() override;
    // Ends the application (endApplication), then the case's work on the global queues, and sets the process back.
    void TearDown() override;
    // Ends the application as the driver does, once (the teardown does when the case has not).
    void endApplication();
    // The machine identifier of the device the application runs on (the sweeps' default phone unless a test
    // chooses another): its screen and its cameras.
    virtual std::string machine() const;

    // Launches with the settings of the route and those it starts from, held upright or sideways, and shoots
    // what the route needs; false (with a failure recorded) when it cannot.
    bool launchFor(const screenroutes::ScreenRoute& route, bool sideways = false);
    // Shoots what the route needs (photos, a Turbo recording) from the capture screen.
    bool shoot(const screenroutes::ScreenRoute& route);
    static screenroutes::Shot shotFor(const screenroutes::ScreenRoute& route);
    // Walks from the capture screen to the route's screen.
    bool reach(const screenroutes::ScreenRoute& route);
    // Runs one step and waits for its state, letting the clock run meanwhile.
    bool act(const screenroutes::Step& step);
    // Waits for the state a step leads to, or lets half a second pass where it names none.
    bool awaitState(const screenroutes::Step& step);
    // Runs one command as the driver does (the queued work first), leaving its failure to the caller.
    Result<void> perform(const std::string& command);
    // Walks back from the route's screen to the capture screen by the first way out of each screen on the way.
    bool leave(const screenroutes::ScreenRoute& route);
    // Turns the phone and lets the turn end.
    void turn(const std::string& orientation);
    // How the person holds the phone: as the last turn left it.
    ui::DeviceOrientation held() const { return m_held; }

    // Runs the clock until the state holds ("view <identifier>", "camera", ... as in ScreenRoutes.h); gives up only
    // past the hang limit.
    bool waitFor(const std::string& state);
    // Lets animations and delayed work end.
    static void settle(double seconds = 1);

private:
    bool stateHolds(const std::string& state);

    std::shared_ptr<SimulatedSocialNetwork> m_socialNetwork;
    std::shared_ptr<ZentrixAppDelegate> m_delegate;
    std::unique_ptr<WatchedWaits> m_waits;   // the driver's, watched while a `waitfor` runs
    std::unique_ptr<ScriptDriver> m_driver;
    ui::DeviceOrientation m_held = ui::DeviceOrientation::Portrait;
    std::string m_camerasBefore;                    // the process's phone, whose cameras come back after the case
    std::optional<std::string> m_waitLimitBefore;   // the process's $ZENTRIX_WAIT_LIMIT, set again after the case
};
