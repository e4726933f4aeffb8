#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/ui/app/Orientation.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class Application;
class ViewController;
class Window;

// Posted by the application (object: the application) as its life cycle moves.
inline constexpr const char* ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

enum class ApplicationState { Active, Inactive, Background };

// The option of a URL handed to the application that names the application that opened it; the system sets
// it, so an opener cannot claim another's name. Absent when the system itself or an unknown opener opened it.
inline constexpr const char* OpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";

// A hand-over from elsewhere (the lock-screen capture opens the application with one).
// A notice the system shows at its fire date (seconds since 1970), once.
struct LocalNotification {
    double fireDate = 0;
    std::string timeZone;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
};

struct UserActivity {
    std::string activityType;
    plist::Dict userInfo;
};

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const plist::Dict& /*options*/) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual bool applicationOpenURL(Application&, const std::string& /*url*/, const plist::Dict& /*options*/)
    {
        return false;
    }
    virtual bool applicationContinueUserActivity(Application&, const UserActivity&) { return false; }
    virtual uint32_t applicationSupportedInterfaceOrientationsForWindow(Application&, Window*)
    {
        return InterfaceOrientationMask::All;
    }
};

// The running application: its delegate and life-cycle state, its windows and which one is key, the URLs it
// may open, the status bar. The system's side (launch, background, foreground, a URL or activity handed in) is
// driven through the methods marked so, by tests and the script driver.
class Application {
public:
    static Application& shared();

    // The application owns its delegate, as the system does.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    ApplicationState applicationState() const { return m_state; }

    // The system's side: launch (finish launching, then become active, unless the delegate refused to finish), the
    // life-cycle steps, a URL or a user activity handed to the application.
    bool launch(const plist::Dict& options = {});
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    // Starts the quit's clock (unless started already) and ends the application's life.
    void terminate();

    // A quit has this long, in real time from its start, to end the process: what it waits for (a save to
    // finish, a write under way) keeps within what is left, and past it the process is ended as it stands, the
    // rest left to the next start.
    static constexpr double quitAllowance = 30;
    // What the end of the process keeps of the allowance: the photo library's write under way, the pools'
    // running blocks, the process's own exit.
    static constexpr double quitEndReserve = 5;
    // The quit started at `began` (a signal's arrival, which the driver learns of later), unless it has started
    // already.
    void startQuitClock(std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now());
    // Real-time seconds left of the allowance (all of it before a quit); the share of it the application's own
    // waits may take, the end's reserve left out.
    double secondsLeftToQuit() const;
    double secondsLeftForQuitWork() const { return std::max(0.0, secondsLeftToQuit() - quitEndReserve); }

    void sendToBackground();     // resign active, then enter background
    void returnToForeground();   // enter foreground, then become active
    // A URL or an activity handed to the application brings it to the front, as the phone does: one in the
    // background enters the foreground before its delegate is handed it, and becomes active after.
    bool openURLFromSystem(const std::string& url, const plist::Dict& options = {});
    bool continueUserActivity(const UserActivity& activity);
    void receiveMemoryWarning();

    // The application asking to open another application's (or a web) URL.
    bool canOpenURL(const std::string& url) const;
    void openURL(const std::string& url, std::function<void(bool success)> completion = {});
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
    // This application's own URL scheme and identifier: opening such a URL from inside hands it back to the
    // delegate, on the main queue, with this application as its source.
    void setOwnURLScheme(std::string scheme, std::string bundleIdentifier)
    {
        m_ownScheme = std::move(scheme);
        m_bundleIdentifier = std::move(bundleIdentifier);
    }
    // URL schemes of the applications installed beside this one (web addresses always open).
    void setInstalledSchemes(std::set<std::string> schemes) { m_installedSchemes = std::move(schemes); }
    void addInstalledScheme(const std::string& scheme) { m_installedSchemes.insert(scheme); }

    // Local notifications handed to the system, in order; nothing fires them here.
    void scheduleLocalNotification(LocalNotification notification)
    {
        m_localNotifications.push_back(std::move(notification));
    }
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return m_localNotifications; }

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    // Hidden when the application hid it, or when the screen in charge (the top of the key window's, else of the
    // frontmost window with a controller, as for turning) prefers it hidden.
    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    InterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    void setStatusBarOrientation(InterfaceOrientation orientation) { m_statusBarOrientation = orientation; }
    // Seconds a turn of the interface takes on the run loop's clock.
    static constexpr double rotationDuration = 0.3;
    // The interface turns to follow the device when the screen in charge (the top of the key window's, else of
    // the frontmost window with a controller) allows it. The screen's bounds and every window that fills the
    // screen turn with it (a window whose screen cannot stand the new orientation stays as it is); the
    // controllers on screen in the turning windows, to the top of what is presented and pushed, hear
    // will-rotate, then will-animate with their views at the new size, and did-rotate after `duration`.
    void rotateInterface(InterfaceOrientation orientation, double duration = rotationDuration);
    // What the phone does when the screen on top changes: turns to how the device is held when the screen in
    // charge allows that, and turns away from an orientation that screen does not support.
    void attemptRotationToDeviceOrientation();
    // Turns the interface, when `top` (about to be on top in `window`) does not support it as it stands, to the
    // orientation `top` prefers.
    void keepInterfaceSupported(Window& window, ViewController& top);
    // Before `top` shows on top in `window` (presented, or uncovered by a dismissal): the interface turns to how
    // the device is held when `top` turns that way, so the screen comes up as it would stand after a turn; else
    // it is kept supported.
    void turnInterfaceForScreen(Window& window, ViewController& top);

    // Every window that exists, in the order they were made; the key window.
    std::vector<Window*> windows() const { return m_windows; }
    Window* keyWindow() const { return m_keyWindow; }
    // The visible windows from the back to the front (by level, then by when each was shown).
    std::vector<Window*> visibleWindows() const;

    // Back to a fresh process's state (no delegate, active, nothing opened); windows are left alone.
    void resetForTesting();

private:
    friend class Window;
    Application() = default;
    void post(const char* name);
    bool bringForwardAround(const std::function<bool()>& handOver);
    Window* windowInCharge() const;
    uint32_t supportedOrientations(Window& window, ViewController& top);
    void turnInterface(InterfaceOrientation orientation, double duration, Window* inCharge);

    std::shared_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::Active;
    std::vector<Window*> m_windows;
    Window* m_keyWindow = nullptr;
    uint64_t m_visibleCounter = 0;
    std::vector<std::string> m_openedURLs;
    std::set<std::string> m_installedSchemes;
    std::vector<LocalNotification> m_localNotifications;
    std::string m_ownScheme;
    std::string m_bundleIdentifier;
    bool m_idleTimerDisabled = false;
    bool m_statusBarHidden = false;
    InterfaceOrientation m_statusBarOrientation = InterfaceOrientation::Portrait;
    std::optional<std::chrono::steady_clock::time_point> m_quitStarted;   // main thread
};

}
