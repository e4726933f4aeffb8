/*
 * Simulates a person's input by building Touch objects and passing them to windows' sendTouches. A
 * shared Fingers record holds the fingers currently down and the last lift, for tap counting.
 * Gestures first check with reachable that a finger at the point would hit the view, then combine
 * touchDown, touchMove and touchUp, with wait between steps. Finders search visible windows from
 * the end of the list, deepest and latest subviews first.
 */
#include "platform/ui/events/EventInjector.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/events/CameraEventInteraction.h"
#include "platform/ui/events/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <typeinfo>

namespace ui {

namespace {

// `down` holds each finger from touchDown until it is lifted. `next` only grows, so finger numbers
// are never reused. The lastUp fields record the last Ended touch, in screen points, and
// lastUpTime starts far in the past so the first touch counts as a single tap.
struct Fingers {
    std::map<int, std::shared_ptr<Touch>> down;
    int next = 1;
    double lastUpTime = -1e9;
    Point lastUpPoint;
    int lastTapCount = 0;
};

Fingers& fingers()
{
    static Fingers state;
    return state;
}

// A touch keeps a raw window pointer that may outlive the window, so the pointer is checked
// against the current window list before it is used.
bool windowExists(Window* window)
{
    auto windows = Application::shared().windows();
    return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The last visible window is tried first. The first window that is interactive and whose hitTest
// finds a view at the point takes the touch.
Window* windowAt(Point screenPoint)
{
    auto windows = Application::shared().visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->isUserInteractionEnabled() && (*it)->hitTest((*it)->pointFromScreen(screenPoint)))
            return *it;
    return nullptr;
}

// A view counts as visible only if it and every superview are neither hidden nor below 0.01 alpha.
bool visibleChain(const View& view)
{
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    return true;
}

// Front to back: later subviews first, each before what lies under it.
template<typename Match>
View* findFrontmost(View& view, const Match& match)
{
    // A hidden or nearly transparent view hides its whole subtree from the search.
    if (view.isHidden() || view.alpha() < 0.01)
        return nullptr;
    auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (View* found = findFrontmost(**it, match))
            return found;
    // Subviews are tried before the view itself, so a matching button inside a matching container
    // is the one found.
    return match(view) ? &view : nullptr;
}

template<typename Match>
View* findOnScreen(const Match& match)
{
    auto windows = Application::shared().visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (View* found = findFrontmost(**it, match))
            return found;
    return nullptr;
}

}

int EventInjector::touchDown(Point screenPoint)
{
    auto& state = fingers();
    auto touch = std::make_shared<Touch>();
    double now = dispatch::RunLoop::main().now();
    // A down within maximumIntervalBetweenTaps of the last lift, and within allowableMovement
    // points of it, continues the count. The next taps get counts 2, 3, and so on; otherwise the
    // count restarts at 1.
    bool again = now - state.lastUpTime <= TapGestureRecognizer::maximumIntervalBetweenTaps
        && std::hypot(screenPoint.x - state.lastUpPoint.x, screenPoint.y - state.lastUpPoint.y)
            <= TapGestureRecognizer::allowableMovement;
    touch->m_tapCount = again ? state.lastTapCount + 1 : 1;
    touch->m_timestamp = now;
    touch->m_phase = TouchPhase::Began;
    // The finger is numbered and recorded even when no window takes it. Later moves and lifts then
    // send nothing, unless the touch's window names a live window.
    int finger = state.next++;
    state.down[finger] = touch;
    if (Window* window = windowAt(screenPoint)) {
        // Both locations start at the landing point, so the first move's previous location is
        // where the finger went down.
        touch->m_location = touch->m_previousLocation = window->pointFromScreen(screenPoint);
        window->sendTouches({touch});
    }
    return finger;
}

void EventInjector::touchesMove(const std::vector<std::pair<int, Point>>& moves)
{
    // Moves are grouped by window, so that a pinch's two fingers arrive in one sendTouches call.
    // Unknown fingers, and fingers whose window is gone, are skipped.
    std::map<Window*, Touches> byWindow;
    for (auto& [finger, screenPoint] : moves) {
        auto it = fingers().down.find(finger);
        if (it == fingers().down.end() || !windowExists(it->second->m_window))
            continue;
        auto& touch = it->second;
        touch->m_previousLocation = touch->m_location;
        touch->m_location = touch->m_window->pointFromScreen(screenPoint);
        touch->m_phase = TouchPhase::Moved;
        touch->m_timestamp = dispatch::RunLoop::main().now();
        byWindow[touch->m_window].push_back(touch);
    }
    for (auto& [window, touches] : byWindow)
        window->sendTouches(touches);
}

void EventInjector::touchMove(int finger, Point screenPoint) { touchesMove({{finger, screenPoint}}); }

void EventInjector::lift(int finger, TouchPhase phase)
{
    auto& state = fingers();
    auto it = state.down.find(finger);
    if (it == state.down.end())
        return;
    auto touch = it->second;
    // The finger is removed before anything is sent, so lifting it again does nothing.
    state.down.erase(it);
    touch->m_phase = phase;
    touch->m_timestamp = dispatch::RunLoop::main().now();
    Window* window = touch->m_window;
    if (windowExists(window)) {
        window->sendTouches({touch});
        // Only an Ended lift in a live window updates the tap record; a cancel breaks no count but
        // starts none.
        if (phase == TouchPhase::Ended) {
            state.lastUpTime = touch->m_timestamp;
            // The record is kept in screen points because touchDown compares it with screen
            // points.
            state.lastUpPoint = window->pointToScreen(touch->m_location);
            state.lastTapCount = touch->m_tapCount;
        }
    }
}

void EventInjector::touchUp(int finger) { lift(finger, TouchPhase::Ended); }
void EventInjector::touchCancel(int finger) { lift(finger, TouchPhase::Cancelled); }

Point EventInjector::screenCenter(const View& view)
{
    Rect b = view.bounds();
    // With a null target, the bounds centre is converted to window coordinates and then to the
    // screen. A view with no window gets those coordinates unchanged.
    Point inWindow = view.convertPointTo(b.center(), nullptr);
    Window* window = view.window();
    return window ? window->pointToScreen(inWindow) : inWindow;
}

View* EventInjector::viewAtScreenPoint(Point screenPoint)
{
    Window* window = windowAt(screenPoint);
    return window ? window->hitTest(window->pointFromScreen(screenPoint)) : nullptr;
}

// Gives the demangled dynamic type name for error messages, or the raw name if demangling fails.
// The unique_ptr frees the buffer that demangling allocates.
static std::string kindOf(const View& view)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> kind(
        abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? kind.get() : typeid(view).name();
}

// What lies over the view: the nearest named view around the one the finger met, else the kind of the window's view
// holding it; a window of its own (an alert's) that takes the touch itself, by the view it shows on top.
static std::string namedOwner(View& hit)
{
    // A hit with no superview but with subviews is described by its last subview's kind.
    if (!hit.superview() && !hit.subviews().empty())
        return "a window showing a " + kindOf(*hit.subviews().back());
    // `holder` ends as the ancestor directly under the root. For window > container > button it is
    // the container; if no ancestor carries an accessibility identifier, that ancestor is named.
    View* holder = &hit;
    for (View* view = &hit; view; view = view->superview()) {
        if (!view->accessibilityIdentifier().empty())
            return "\"" + view->accessibilityIdentifier() + "\"";
        if (view->superview() && view->superview()->superview())
            holder = view->superview();
    }
    return "a " + kindOf(*holder);
}

// The hit may be the view itself or one of its subviews. Anything else counts as covering it, and
// the message names what covers it.
static Result<void> reachable(View& view, Point screenPoint)
{
    Window* window = view.window();
    if (!window || !visibleChain(view))
        return makeError("the view is not on the screen (hidden, transparent or in no visible window)");
    View* hit = EventInjector::viewAtScreenPoint(screenPoint);
    if (!hit)
        return makeError("a finger at the view's centre does not reach it (not interactive)");
    if (!(hit == &view || hit->isDescendantOf(view)))
        return makeError("a finger at the view's centre does not reach it (covered by " + namedOwner(*hit) + ")");
    return {};
}

bool EventInjector::reaches(View& view) { return reachable(view, screenCenter(view)).ok(); }

Result<void> EventInjector::tap(View& view, int taps)
{
    Point p = screenCenter(view);
    if (auto ok = reachable(view, p); !ok)
        return ok;
    // Each tap is a down then an up at the same point with no wait between them, so taps arrive
    // with counts 1, 2, 3 and so on.
    for (int i = 0; i < taps; ++i)
        touchUp(touchDown(p));
    return {};
}

Result<void> EventInjector::longPress(View& view, double seconds)
{
    Point p = screenCenter(view);
    if (auto ok = reachable(view, p); !ok)
        return ok;
    int finger = touchDown(p);
    wait(seconds);
    touchUp(finger);
    return {};
}

// Only the start point is checked for reachability.
Result<void> EventInjector::drag(View& view, Point from, Point to, int steps)
{
    Window* window = view.window();
    auto toScreen = [&](Point p) { return window ? window->pointToScreen(view.convertPointTo(p, nullptr)) : p; };
    // Both ends are fixed on the screen before the finger lands: a view that follows the finger must not
    // stretch the path it is dragged along.
    Point start = toScreen(from), end = toScreen(to);
    if (auto ok = reachable(view, start); !ok)
        return ok;
    int finger = touchDown(start);
    // With steps 5, the moves go to fractions 0.2, 0.4 and so on up to 1.0, so the last move lands
    // exactly on `end`. Step counts below 1 are raised to 1.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        wait(0.01);
        touchMove(finger, {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t});
    }
    touchUp(finger);
    return {};
}

Result<void> EventInjector::pinch(View& view, double scale, int steps)
{
    Point c = screenCenter(view);
    if (auto ok = reachable(view, c); !ok)
        return ok;
    // The fingers land 50 points either side of the centre. Each one's offset moves linearly from
    // 50 to 50·scale; for example, scale 2 with 5 steps gives 60, 70, 80, 90 and 100.
    constexpr double spread = 50;
    int a = touchDown({c.x - spread, c.y});
    int b = touchDown({c.x + spread, c.y});
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double d = spread * (1 + (scale - 1) * double(i) / steps);
        wait(0.01);
        touchesMove({{a, {c.x - d, c.y}}, {b, {c.x + d, c.y}}});
    }
    // The two fingers are lifted in separate events, one after the other.
    touchUp(a);
    touchUp(b);
    return {};
}

Button* EventInjector::findButton(const std::string& title)
{
    // The match accepts only views that are Buttons, so the found view has the type it is cast to.
    return static_cast<Button*>(findOnScreen([&](View& view) {
        auto* button = dynamic_cast<Button*>(&view);
        return button && (button->currentTitle() == title || button->accessibilityIdentifier() == title);
    }));
}

View* EventInjector::findView(const std::string& accessibilityIdentifier)
{
    return findOnScreen([&](View& view) { return view.accessibilityIdentifier() == accessibilityIdentifier; });
}

Result<void> EventInjector::pressButton(const std::string& title)
{
    Button* button = findButton(title);
    if (!button)
        return makeError("no button \"" + title + "\" on the screen");
    return tap(*button);
}

Result<void> EventInjector::typeText(const std::string& text)
{
    Window* window = Application::shared().keyWindow();
    auto* field = window ? dynamic_cast<TextField*>(window->firstResponder()) : nullptr;
    if (!field)
        return makeError("no text field is being edited");
    // UTF-8 continuation bytes (10xxxxxx) are gathered with their lead byte, so each multi-byte
    // character goes in as one insertText call.
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        field->insertText(text.substr(i, length));
        i += length;
    }
    return {};
}

Result<void> EventInjector::pressCameraButton(double seconds)
{
    auto interactionOf = [](View& view) -> CameraEventInteraction* {
        for (const auto& interaction : view.interactions())
            if (auto* camera = dynamic_cast<CameraEventInteraction*>(interaction.get()))
                return camera;
        return nullptr;
    };
    View* view = findOnScreen([&](View& candidate) { return interactionOf(candidate) != nullptr; });
    if (!view)
        return makeError("nothing on screen takes the camera button");
    // The view may be destroyed during the wait, so a weak reference is kept. The interaction is
    // looked up again afterwards, and Ended is sent only if both still exist.
    std::weak_ptr<View> kept = view->weak_from_this();
    interactionOf(*view)->handle(CameraEventPhase::Began);
    wait(seconds);
    if (auto still = kept.lock())
        if (CameraEventInteraction* interaction = interactionOf(*still))
            interaction->handle(CameraEventPhase::Ended);
    return {};
}

void EventInjector::rotateDevice(DeviceOrientation orientation)
{
    // The device orientation is set first, then the interface is rotated to the matching interface
    // orientation.
    Device::current().setOrientation(orientation);
    Application::shared().rotateInterface(interfaceOrientationForDevice(orientation));
}

void EventInjector::wait(double seconds)
{
    auto& loop = dispatch::RunLoop::main();
    // With a manual clock, time jumps by exactly `seconds` and the loop is not run.
    if (loop.usesManualClock()) {
        loop.advance(seconds);
        return;
    }
    double end = loop.now() + seconds;
    loop.runUntil([&] { return loop.now() >= end; }, seconds + 5);
}

}
