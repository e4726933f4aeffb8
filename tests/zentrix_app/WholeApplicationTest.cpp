#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/av/simulation/CaptureSystem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/HangLimit.h"
#include "tests/zentrix_app/SweepDevices.h"
#include "tools/zentrix/ScriptWaits.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace {

// A state comes on both clocks: the camera and the stores answer in real time, the screens' animations and delays
// on the run loop's clock, which moves a step at a time while real time is given to the rest.
constexpr double clockStep = 0.05;
constexpr double realStep = 0.02;

std::pair<std::string, std::string> split(const std::string& state)
{
    const size_t space = state.find(' ');
    if (space == std::string::npos)
        return {state, {}};
    return {state.substr(0, space), state.substr(space + 1)};
}

int64_t number(const std::string& text)
{
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}

void WholeApplicationTest::SetUp()
{
    TempHome::SetUp();
    dispatch::RunLoop::main().useManualClock(0);
    ui::Application::shared().resetForTesting();
    const std::string device = machine();
    setenv("ZENTRIX_MACHINE", device.c_str(), 1);
    // The script's waits get the least limit the application's runs in a process of their own get: a state may take
    // minutes to come on a loaded machine under a sanitizer, and a limit only guards against a hang.
    if (const char* limit = std::getenv("ZENTRIX_WAIT_LIMIT"))
        m_waitLimitBefore = limit;
    setenv("ZENTRIX_WAIT_LIMIT", std::to_string(applicationWaitLimitHere()).c_str(), 1);
    ui::DeviceModel::apply(*ui::DeviceModel::find(device));
    m_camerasBefore = av::CaptureSystem::instance().model().machineIdentifier;
    av::CaptureSystem::instance().usePhoneModel(device);
    ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
    PhotoManager::destroyInstance();
}

std::string WholeApplicationTest::machine() const { return sweepdevices::defaultPhone(); }

void WholeApplicationTest::endApplication()
{
    m_driver.reset();
    if (!m_delegate)
        return;
    // As the driver ends the application: a run stopped, its photos stored, the screens gone with the delegate while
    // the shared services still exist.
    ui::Application& application = ui::Application::shared();
    application.terminate();
    application.setDelegate(nullptr);
    m_delegate.reset();
    settle(5);
    photos::PhotoLibrary::sharedPhotoLibrary().waitForChangesUnderWay();
    dispatch::RunLoop::main().drain();
}

void WholeApplicationTest::TearDown()
{
    endApplication();
    ui::Application& application = ui::Application::shared();
    // An alert keeps itself on the screen until it is answered, as it would until the process ended: one left
    // up by a case must not cover the next case's application.
    for (const std::shared_ptr<ui::AlertPanelView>& alert : ui::AlertPanelView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(-1, false);
    dispatch::RunLoop::main().drain();
    // The case's work ends with it, as the driver's quit ends the queues' work before the process exits: nothing it
    // sent to the global queues runs on (or holds a screen) into the next case or into the exit, which destroys the
    // shared services. The queues themselves go on serving the next case.
    EXPECT_TRUE(dispatch::waitUntilGlobalQueuesIdle(hangLimit)) << "the case's work on the global queues never ended";
    dispatch::RunLoop::main().drain();
    ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
    application.resetForTesting();
    dispatch::RunLoop::main().useRealClock();
    PhotoManager::destroyInstance();
    ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
    av::CaptureSystem::instance().usePhoneModel(m_camerasBefore);
    unsetenv("ZENTRIX_MACHINE");
    if (m_waitLimitBefore)
        setenv("ZENTRIX_WAIT_LIMIT", m_waitLimitBefore->c_str(), 1);
    else
        unsetenv("ZENTRIX_WAIT_LIMIT");
    TempHome::TearDown();
}

bool WholeApplicationTest::launchFor(const screenroutes::ScreenRoute& route, bool sideways)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // No count-down, no hint in the way, nothing sent to the photo library unasked.
    defaults.setInteger(0, "TIMERKEY");
    defaults.setBool(false, "AUTOSAVE");
    defaults.setBool(true, "hasShownLongPressAlert");
    std::vector<std::string> settings;
    for (const screenroutes::ScreenRoute* on : screenroutes::path(route))
        settings.insert(settings.end(), on->setup.begin(), on->setup.end());
    if (shotFor(route) == screenroutes::Shot::Photos)
        defaults.setInteger(4, "SHOOTING_MODE");   // runs of ten: more than one screen of thumbnails
    EXPECT_TRUE(defaults.synchronize().ok());

    ui::Application& application = ui::Application::shared();
    m_socialNetwork = std::make_shared<SimulatedSocialNetwork>();
    application.setOwnURLScheme(ZentrixAppDelegate::urlScheme, ZentrixAppDelegate::bundleIdentifier);
    m_delegate = launcher::makeApplicationDelegate(m_socialNetwork);
    application.setDelegate(m_delegate);
    m_waits = std::make_unique<WatchedWaits>(launcher::applicationWaits());
    m_driver = std::make_unique<ScriptDriver>(m_socialNetwork, m_waits->waits());
    if (!application.launch()) {
        ADD_FAILURE() << "the application did not finish launching";
        return false;
    }
    for (const std::string& setting : settings)
        if (!act({"set " + setting, ""}))
            return false;
    if (!waitFor("camera"))
        return false;
    if (!shoot(route))
        return false;
    if (sideways)
        turn("landscape-left");
    return true;
}

screenroutes::Shot WholeApplicationTest::shotFor(const screenroutes::ScreenRoute& route)
{
    screenroutes::Shot shot = screenroutes::Shot::Nothing;
    for (const screenroutes::ScreenRoute* on : screenroutes::path(route))
        shot = std::max(shot, on->shot);
    return shot;
}

bool WholeApplicationTest::shoot(const screenroutes::ScreenRoute& route)
{
    switch (shotFor(route)) {
    case screenroutes::Shot::Nothing: return true;
    case screenroutes::Shot::Photos: return act({"tap captureButton", "run-ended"}) && waitFor("photos 10");
    case screenroutes::Shot::TurboRecording:
        return act({"tap captureButton", "turbo-frames 12"}) && act({"tap captureButton", ""});
    }
    return false;
}

bool WholeApplicationTest::reach(const screenroutes::ScreenRoute& route)
{
    for (const screenroutes::ScreenRoute* on : screenroutes::path(route))
        for (const screenroutes::Step& step : on->steps)
            if (!act(step))
                return false;
    return waitFor((route.touchable ? "view " : "shown ") + route.shown);
}

bool WholeApplicationTest::act(const screenroutes::Step& step)
{
    const bool waits = step.command.starts_with("waitfor ");
    if (waits)
        m_waits->begin();
    Result<void> done = perform(step.command);
    if (waits && m_waits->end()) {
        ADD_FAILURE() << step.command << ": the wait let no time pass on the run loop's clock, so its state never came";
        return false;
    }
    if (!done) {
        ADD_FAILURE() << step.command << ": " << done.error().message;
        return false;
    }
    // Right after a turn the device tells how it is held; the application may write over that afterwards.
    if (step.command.starts_with("rotate "))
        m_held = ui::Device::current().orientation();
    return awaitState(step);
}

bool WholeApplicationTest::awaitState(const screenroutes::Step& step)
{
    return step.until.empty() ? (settle(0.5), true) : waitFor(step.until);
}

Result<void> WholeApplicationTest::perform(const std::string& command) { return m_driver->runCommand(command); }

bool WholeApplicationTest::leave(const screenroutes::ScreenRoute& route)
{
    std::vector<const screenroutes::ScreenRoute*> chain = screenroutes::path(route);
    for (auto on = chain.rbegin(); on != chain.rend(); ++on) {
        if ((*on)->exits.empty())
            continue;   // a state of the screen below, not a screen of its own
        for (const screenroutes::Step& step : (*on)->exits.front())
            if (!act(step))
                return false;
    }
    return true;
}

void WholeApplicationTest::turn(const std::string& orientation)
{
    ASSERT_TRUE(m_driver->runCommand("rotate " + orientation).ok()) << orientation;
    m_held = ui::Device::current().orientation();
    settle();
}

void WholeApplicationTest::settle(double seconds)
{
    for (double passed = 0; passed < seconds; passed += clockStep) {
        dispatch::RunLoop::main().advance(clockStep);
        dispatch::RunLoop::main().drain();
    }
}

bool WholeApplicationTest::stateHolds(const std::string& state)
{
    static const ScriptWaits waits = launcher::applicationWaits();
    auto [name, argument] = split(state);
    if (name == "view")
        return waits.viewShown(argument);
    if (name == "shown")
        return ui::EventInjector::findView(argument) != nullptr;
    if (name == "camera")
        return waits.cameraRunning();
    if (name == "run-going")
        return !waits.runEnded();
    if (name == "run-ended")
        return waits.runEnded();
    if (name == "photos")
        return waits.storedPhotos() >= number(argument);
    if (name == "turbo-frames")
        return waits.turboFrames() >= number(argument);
    if (name == "turbo-preview")
        return waits.turboPreview();
    if (name == "thumbnails")
        return waits.thumbnailsShown(argument);
    ADD_FAILURE() << "unknown state \"" << state << "\"";
    return true;
}

bool WholeApplicationTest::waitFor(const std::string& state)
{
    if (runClockUntil([&] { return stateHolds(state); }, clockStep, realStep))
        return true;
    ADD_FAILURE() << "gave up waiting for " << state;
    return false;
}
