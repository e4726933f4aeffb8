/*
 * Runs the application singleton's lifecycle, URL handling and interface rotation. State moves
 * between Inactive, Active and Background through guarded transitions that tell the delegate and
 * then post a notification. These transitions chain: becoming active passes through entering the
 * foreground, and entering the background passes through resigning, so callbacks fire only when
 * the state really changes. For rotation, the root controller of the window in charge and the
 * delegate decide what is allowed, and turnInterface resizes full-screen windows and sends the
 * rotation callbacks.
 */
#include "platform/ui/app/Application.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/app/Window.h"

#include <algorithm>
#include <cctype>

namespace ui {

Application& Application::shared()
{
    static Application application;
    return application;
}

void Application::post(const char* name) { NotificationCenter::defaultCenter().post(name, this); }

bool Application::launch(const plist::Dict& options)
{
    // State is Inactive before the delegate runs. The becomeActive below therefore skips
    // enterForeground, which acts only from Background, so a launch sends no
    // will-enter-foreground.
    m_state = ApplicationState::Inactive;
    bool answer = m_delegate ? m_delegate->applicationDidFinishLaunchingWithOptions(*this, options) : true;
    // A launch its delegate refused goes no further: the process ends without it.
    if (!answer)
        return false;
    post(ApplicationDidFinishLaunchingNotification);
    becomeActive();
    return answer;
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground()
{
    if (m_state == ApplicationState::Background)
        return;
    // From Active this sends the resign callbacks first; from Inactive it does nothing.
    resignActive();
    m_state = ApplicationState::Background;
    if (m_delegate)
        m_delegate->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    if (m_delegate)
        m_delegate->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
}

void Application::becomeActive()
{
    if (m_state == ApplicationState::Active)
        return;
    enterForeground();
    m_state = ApplicationState::Active;
    if (m_delegate)
        m_delegate->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::startQuitClock(std::chrono::steady_clock::time_point began)
{
    // The first start wins; later calls keep the earlier time.
    if (!m_quitStarted)
        m_quitStarted = began;
}

double Application::secondsLeftToQuit() const
{
    if (!m_quitStarted)
        return quitAllowance;
    const std::chrono::duration<double> passed = std::chrono::steady_clock::now() - *m_quitStarted;
    // If the allowance were 5 seconds and 2 had passed, 3 would be left; past the allowance the
    // result stays at 0.
    return std::max(0.0, quitAllowance - passed.count());
}

void Application::terminate()
{
    startQuitClock();
    // A quit leaves the foreground first, as the phone does, so whatever an application does on its way out of
    // the foreground (stopping work, saving) happens on a quit too.
    enterBackground();
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
    // Set again after the delegate and the notification, so a quit always ends in Background.
    m_state = ApplicationState::Background;
}

void Application::sendToBackground()
{
    resignActive();
    enterBackground();
}

void Application::returnToForeground()
{
    enterForeground();
    becomeActive();
}

bool Application::openURLFromSystem(const std::string& url, const plist::Dict& options)
{
    return bringForwardAround([&] { return m_delegate && m_delegate->applicationOpenURL(*this, url, options); });
}

bool Application::continueUserActivity(const UserActivity& activity)
{
    return bringForwardAround(
        [&] { return m_delegate && m_delegate->applicationContinueUserActivity(*this, activity); });
}

bool Application::bringForwardAround(const std::function<bool()>& handOver)
{
    // As the phone opens an application for a URL or an activity: one in the background comes to the foreground
    // first, is handed it, and then becomes active.
    const bool wasActive = m_state == ApplicationState::Active;
    // An Active application stays active and only gets the handover. A Background one goes to
    // Inactive, is handed over, then becomes active. An Inactive one is handed over and then
    // becomes active.
    enterForeground();
    const bool answer = handOver();
    if (!wasActive)
        becomeActive();
    return answer;
}

void Application::receiveMemoryWarning()
{
    if (m_delegate)
        m_delegate->applicationDidReceiveMemoryWarning(*this);
}

static std::string schemeOf(const std::string& url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

bool Application::canOpenURL(const std::string& url) const
{
    std::string scheme = schemeOf(url);
    if (scheme.empty())
        return false;
    // http and https always open; other schemes open only when recorded as installed.
    return scheme == "http" || scheme == "https" || m_installedSchemes.count(scheme) > 0;
}

void Application::openURL(const std::string& url, std::function<void(bool)> completion)
{
    // The own scheme matches as a case-sensitive prefix followed by ':'.
    const bool own = !m_ownScheme.empty() && url.rfind(m_ownScheme + ":", 0) == 0;
    bool success = own || canOpenURL(url);
    if (success)
        m_openedURLs.push_back(url);
    if (own) {
        // The URL is delivered later on the main queue, as if from the system, with this
        // application's bundle identifier as the source.
        dispatch::mainQueue().async([this, url, source = m_bundleIdentifier] {
            openURLFromSystem(url, {{OpenURLOptionsSourceApplicationKey, source}});
        });
    }
    // The completion is queued on the main queue rather than called here.
    if (completion)
        dispatch::mainQueue().async([completion = std::move(completion), success] { completion(success); });
}

namespace {

// One bit per orientation, at the enum value's position, so masks combine with & and |.
uint32_t maskOf(InterfaceOrientation orientation) { return 1u << unsigned(orientation); }

}

Window* Application::windowInCharge() const
{
    // The key window wins when it is visible and has a root controller. Otherwise this returns the
    // last such window in visibleWindows, which is the frontmost, or null.
    if (m_keyWindow && !m_keyWindow->isHidden() && m_keyWindow->rootViewController())
        return m_keyWindow;
    Window* frontmost = nullptr;
    for (Window* window : visibleWindows())
        if (window->rootViewController())
            frontmost = window;
    return frontmost;
}

bool Application::isStatusBarHidden() const
{
    // An explicit hide always wins. Otherwise the window in charge decides through its orientation
    // authority, and with no such window the bar shows.
    if (m_statusBarHidden)
        return true;
    Window* window = windowInCharge();
    return window && window->rootViewController()->orientationAuthority()->prefersStatusBarHidden();
}

uint32_t Application::supportedOrientations(Window& window, ViewController& top)
{
    // An orientation must be allowed by both the controller and the delegate.
    uint32_t mask = top.supportedInterfaceOrientations();
    if (m_delegate)
        mask &= m_delegate->applicationSupportedInterfaceOrientationsForWindow(*this, &window);
    return mask;
}

void Application::rotateInterface(InterfaceOrientation orientation, double duration)
{
    if (orientation == m_statusBarOrientation || orientation == InterfaceOrientation::Unknown)
        return;
    Window* window = windowInCharge();
    if (window) {
        ViewController& top = *window->rootViewController()->orientationAuthority();
        // Refused when the controller won't autorotate or the mask lacks the orientation. With no
        // window in charge, the interface turns regardless.
        if (!top.shouldAutorotate() || !(supportedOrientations(*window, top) & maskOf(orientation)))
            return;
    }
    turnInterface(orientation, duration, window);
}

void Application::attemptRotationToDeviceOrientation()
{
    Window* window = windowInCharge();
    if (!window)
        return;
    ViewController& top = *window->rootViewController()->orientationAuthority();
    // When the current orientation is no longer supported, the interface moves to a supported one
    // instead of following the device.
    if (!(supportedOrientations(*window, top) & maskOf(m_statusBarOrientation)))
        return keepInterfaceSupported(*window, top);
    rotateInterface(interfaceOrientationForDevice(Device::current().orientation()));
}

void Application::keepInterfaceSupported(Window& window, ViewController& top)
{
    const uint32_t mask = supportedOrientations(window, top);
    // A zero mask leaves nothing to pick, and a supported current orientation needs no turn.
    if (mask == 0 || (mask & maskOf(m_statusBarOrientation)))
        return;
    InterfaceOrientation target = top.preferredInterfaceOrientationForPresentation();
    // When the preferred orientation isn't allowed, the first allowed of Portrait, LandscapeRight,
    // LandscapeLeft and PortraitUpsideDown is taken.
    if (!(mask & maskOf(target)))
        for (InterfaceOrientation candidate :
             {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft,
              InterfaceOrientation::PortraitUpsideDown})
            if (mask & maskOf(candidate)) {
                target = candidate;
                break;
            }
    turnInterface(target, rotationDuration, &window);
}

void Application::turnInterfaceForScreen(Window& window, ViewController& top)
{
    const InterfaceOrientation held = interfaceOrientationForDevice(Device::current().orientation());
    // Follows the device only when it reports a known, different orientation that the controller
    // accepts; otherwise it just keeps the interface supported.
    if (held != InterfaceOrientation::Unknown && held != m_statusBarOrientation && top.shouldAutorotate()
        && (supportedOrientations(window, top) & maskOf(held)))
        return turnInterface(held, rotationDuration, &window);
    keepInterfaceSupported(window, top);
}

void Application::turnInterface(InterfaceOrientation orientation, double duration, Window* inCharge)
{
    const InterfaceOrientation old = m_statusBarOrientation;
    const Rect oldBounds = Screen::main().bounds();
    std::vector<Window*> turning;
    std::vector<std::shared_ptr<ViewController>> told;
    for (Window* window : m_windows) {
        // Only windows that covered the whole screen before the turn are resized; others keep
        // their frames.
        if (window->frame() != oldBounds)
            continue;
        if (const auto& root = window->rootViewController()) {
            // The window in charge always turns; any other window turns only when its controller
            // supports the new orientation.
            if (window != inCharge
                && !(supportedOrientations(*window, *root->orientationAuthority()) & maskOf(orientation)))
                continue;
            // Hidden windows turn, but their controllers get no callbacks.
            if (!window->isHidden())
                root->collectOnScreen(*window, told);
        }
        turning.push_back(window);
    }
    // Callbacks come in this order: will-rotate before the state changes, will-animate after the
    // windows are laid out at the new bounds, and did-rotate, with the old orientation, once the
    // duration has passed.
    for (auto& controller : told)
        controller->willRotateToInterfaceOrientation(orientation, duration);
    m_statusBarOrientation = orientation;
    Screen::main().setLandscape(isLandscape(orientation));
    const Rect bounds = Screen::main().bounds();
    for (Window* window : turning) {
        window->setFrame(bounds);
        window->layoutIfNeeded();
    }
    for (auto& controller : told)
        controller->willAnimateRotationToInterfaceOrientation(orientation, duration);
    // The copied shared pointers keep the controllers alive until the delayed callback runs.
    dispatch::mainQueue().after(duration, [told, old] {
        for (auto& controller : told)
            controller->didRotateFromInterfaceOrientation(old);
    });
}

std::vector<Window*> Application::visibleWindows() const
{
    std::vector<Window*> visible;
    for (Window* window : m_windows)
        if (!window->isHidden())
            visible.push_back(window);
    // Sorted ascending by window level, then by visible order, so the frontmost window comes last.
    std::stable_sort(visible.begin(), visible.end(), [](Window* a, Window* b) {
        if (a->windowLevel() != b->windowLevel())
            return a->windowLevel() < b->windowLevel();
        return a->m_visibleOrder < b->m_visibleOrder;
    });
    return visible;
}

void Application::resetForTesting()
{
    m_delegate.reset();
    m_state = ApplicationState::Active;
    m_openedURLs.clear();
    m_installedSchemes.clear();
    m_localNotifications.clear();
    m_ownScheme.clear();
    m_bundleIdentifier.clear();
    m_idleTimerDisabled = false;
    m_statusBarHidden = false;
    m_statusBarOrientation = InterfaceOrientation::Portrait;
    m_quitStarted.reset();
    Screen::main().setLandscape(false);
}

}
