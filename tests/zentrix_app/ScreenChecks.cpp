#include "tests/zentrix_app/ScreenChecks.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/PlayerView.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/support/HangLimit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>

namespace screenchecks {

namespace {

// Half a point either way is drawing, not a fault.
constexpr double slack = 0.5;
// The share of a control that must lie inside the window.
constexpr double mostOfIt = 0.75;

std::string describe(const Rect& rect)
{
    std::ostringstream text;
    text << rect.width() << "x" << rect.height() << " at (" << rect.minX() << ", " << rect.minY() << ")";
    return text.str();
}

// The window the person looks at: the frontmost one that holds screens.
ui::Window* frontWindow()
{
    auto windows = ui::Application::shared().visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->rootViewController())
            return *it;
    return nullptr;
}

// The screen on top: the one presented last over the window's root.
ui::ViewController* topController(ui::Window& window)
{
    ui::ViewController* top = window.rootViewController().get();
    while (top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

ui::View* topView(ui::Window& window)
{
    ui::ViewController* top = topController(window);
    return top->isViewLoaded() && top->view().window() == &window ? &top->view() : nullptr;
}

std::string nameOf(const ui::View& view)
{
    return view.accessibilityIdentifier().empty() ? std::string("an unnamed ") + typeid(view).name()
                                                  : "\"" + view.accessibilityIdentifier() + "\"";
}

// What of the view shows on the screen: its bounds cut by every ancestor that clips, in screen points.
Rect visiblePart(const ui::View& view)
{
    Rect part = view.convertRectTo(view.bounds(), nullptr);
    for (const ui::View* above = view.superview(); above; above = above->superview())
        if (above->clipsToBounds())
            part = part.intersection(above->convertRectTo(above->bounds(), nullptr));
    return part;
}

void collectControls(ui::View& view, std::vector<ui::View*>& out)
{
    if (view.isHidden() || view.alpha() < 0.01)
        return;
    if (dynamic_cast<ui::ScrollView*>(&view))
        return;   // its content scrolls past the window's edges by design
    if (dynamic_cast<ui::Control*>(&view) && view.isUserInteractionEnabled())
        out.push_back(&view);
    for (const auto& subview : view.subviews())
        collectControls(*subview, out);
}

// The share of the rectangle's pixels that are not black.
double litShare(const Image& image, const Rect& rect)
{
    auto bitmap = image.bitmap();
    if (!bitmap)
        return 0;
    const Bitmap& pixels = **bitmap;
    const double scale = double(pixels.width) / ui::Screen::main().bounds().width();
    const int x0 = std::max(0, int(rect.minX() * scale)), y0 = std::max(0, int(rect.minY() * scale));
    const int x1 = std::min(pixels.width, int(rect.maxX() * scale)),
              y1 = std::min(pixels.height, int(rect.maxY() * scale));
    size_t lit = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &pixels.pixels[(size_t(y) * size_t(pixels.width) + size_t(x)) * 4];
            lit += std::max({p[0], p[1], p[2]}) > 24;
            ++all;
        }
    return all ? double(lit) / double(all) : 0;
}

const char* orientationName(ui::InterfaceOrientation orientation)
{
    switch (orientation) {
    case ui::InterfaceOrientation::Portrait: return "upright";
    case ui::InterfaceOrientation::PortraitUpsideDown: return "upside down";
    case ui::InterfaceOrientation::LandscapeLeft: return "landscape left";
    case ui::InterfaceOrientation::LandscapeRight: return "landscape right";
    default: return "unknown";
    }
}

}

std::vector<std::string> fillsTheWindow()
{
    ui::Window* window = frontWindow();
    if (!window)
        return {"no window shows a screen"};
    std::vector<std::string> faults;
    const Rect screen = ui::Screen::main().bounds();
    if (window->frame() != screen)
        faults.push_back("the window is " + describe(window->frame()) + " on a screen of " + describe(screen));
    ui::View* top = topView(*window);
    if (!top)
        return {"the window shows nothing"};
    // A sheet leaves a strip of the screen below it at the top, or on a tablet lies in the middle of the screen;
    // every other screen covers the window.
    const Rect frame = top->convertRectTo(top->bounds(), nullptr);
    const Rect bounds = window->convertRectTo(window->bounds(), nullptr);
    if (ui::Device::current().isPad()
        && topController(*window)->modalPresentationStyle() == ui::ModalPresentationStyle::PageSheet) {
        if (frame.intersection(bounds).width() < frame.width() - slack
            || frame.intersection(bounds).height() < frame.height() - slack
            || std::abs(frame.midX() - bounds.midX()) > slack || std::abs(frame.midY() - bounds.midY()) > slack)
            faults.push_back("the sheet on top (" + nameOf(*top) + ") is " + describe(frame)
                             + ", not in the middle of a window of " + describe(bounds));
        return faults;
    }
    if (std::abs(frame.minX() - bounds.minX()) > slack || std::abs(frame.maxX() - bounds.maxX()) > slack
        || std::abs(frame.maxY() - bounds.maxY()) > slack || frame.minY() > bounds.minY() + 60)
        faults.push_back("the screen on top (" + nameOf(*top) + ") is " + describe(frame) + " in a window of "
                         + describe(bounds));
    return faults;
}

std::vector<std::string> controlsInside()
{
    ui::Window* window = frontWindow();
    ui::View* top = window ? topView(*window) : nullptr;
    if (!top)
        return {"no screen on top"};
    std::vector<ui::View*> controls;
    collectControls(*top, controls);
    const Rect bounds = window->convertRectTo(window->bounds(), nullptr);
    std::vector<std::string> faults;
    // An edge may run under the border (a top row set into the status bar), but a control shows and takes touches
    // only with its middle and most of it inside.
    auto within = [](const Rect& part, const Rect& area) {
        const Rect inside = part.intersection(area);
        return area.contains(part.center())
            && inside.width() * inside.height() >= mostOfIt * part.width() * part.height();
    };
    for (ui::View* control : controls) {
        const Rect part = visiblePart(*control);
        if (part.isEmpty())
            continue;   // cut away by what holds it: not seen
        if (!within(part, bounds)) {
            faults.push_back("the control " + nameOf(*control) + " lies at " + describe(part) + ", outside the window "
                             + describe(bounds));
            continue;
        }
        // A touch reaches a control only through every view that holds it: drawn beyond the panel it lies in, a
        // control shows but no finger reaches it.
        for (const ui::View* holder = control->superview(); holder && holder != window; holder = holder->superview()) {
            const Rect area = holder->convertRectTo(holder->bounds(), nullptr);
            if (!within(part, area)) {
                faults.push_back("the control " + nameOf(*control) + " lies at " + describe(part) + ", outside "
                                 + nameOf(*holder) + " (" + describe(area) + ") that holds it");
                break;
            }
        }
    }
    return faults;
}

namespace {

// Where a view draws its picture: a player fits its movie inside its bounds with black bars around it, which
// are not a fault; any other view draws over all of its visible part.
Rect pictureOf(ui::View& view)
{
    Rect part = visiblePart(view);
    if (auto* player = dynamic_cast<ui::PlayerView*>(&view)) {
        const Rect movie = player->playerLayer()->videoRect();
        if (movie.isEmpty())
            return {};
        part = part.intersection(view.convertRectTo(movie, nullptr));
    }
    return part;
}

}

std::vector<std::string> contentDrawn(const std::string& identifier)
{
    // Pictures load on other queues: a wait for them on both clocks, which only a hang ends. The screen is drawn
    // once per step, not at every look the loop takes.
    Rect last;
    double share = 0;
    const auto giveUp = std::chrono::steady_clock::now() + hangLimitDuration;
    while (std::chrono::steady_clock::now() < giveUp) {
        ui::View* view = ui::EventInjector::findView(identifier);
        if (view) {
            last = pictureOf(*view).intersection(ui::Screen::main().bounds());
            if (!last.isEmpty() && (share = litShare(ui::Renderer::renderScreen(1), last)) > 0.2)
                return {};
        }
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.02);
        dispatch::RunLoop::main().advance(0.05);
    }
    if (!ui::EventInjector::findView(identifier))
        return {"no \"" + identifier + "\" on the screen"};
    if (last.isEmpty())
        return {"\"" + identifier + "\" lies off the screen"};
    std::ostringstream text;
    text << "\"" << identifier << "\" (" << describe(last) << ") is black: " << int(share * 100) << " % drawn";
    return {text.str()};
}

std::vector<std::string> followsThePhone(ui::DeviceOrientation heldDevice)
{
    ui::Window* window = frontWindow();
    if (!window)
        return {"no window shows a screen"};
    ui::Application& application = ui::Application::shared();
    // The screen in charge: the topmost one presented that covers the window; a sheet or an alert over it turns
    // with it.
    ui::ViewController* top = window->rootViewController().get();
    for (ui::ViewController* over = top->presentedViewController(); over; over = over->presentedViewController())
        if (over->modalPresentationStyle() == ui::ModalPresentationStyle::FullScreen)
            top = over;
    uint32_t mask = top->supportedInterfaceOrientations();
    if (ui::ApplicationDelegate* delegate = application.delegate())
        mask &= delegate->applicationSupportedInterfaceOrientationsForWindow(application, window);
    const ui::InterfaceOrientation shown = application.statusBarOrientation();
    if (!(mask & (1u << unsigned(shown))))
        return {std::string("the screen in charge does not stand ") + orientationName(shown) + ", yet it shows so"};
    const ui::InterfaceOrientation held = ui::interfaceOrientationForDevice(heldDevice);
    if (held == ui::InterfaceOrientation::Unknown || !top->shouldAutorotate() || !(mask & (1u << unsigned(held))))
        return {};
    if (shown == held)
        return {};
    return {std::string("held ") + orientationName(held) + ", the screen that turns shows " + orientationName(shown)};
}

std::vector<std::string> standAsHeld(const std::vector<std::string>& controls, ui::DeviceOrientation held)
{
    // Held with the top to the left (landscape left), a control turns a quarter turn clockwise to stand upright.
    double wanted = 0;
    if (held == ui::DeviceOrientation::LandscapeLeft)
        wanted = std::numbers::pi / 2;
    else if (held == ui::DeviceOrientation::LandscapeRight)
        wanted = -std::numbers::pi / 2;
    std::vector<std::string> faults;
    for (const std::string& identifier : controls) {
        const ui::View* control = ui::EventInjector::findView(identifier);
        if (!control) {
            faults.push_back("no \"" + identifier + "\" on the screen");
            continue;
        }
        const AffineTransform turn = control->transform();
        const double angle = std::atan2(turn.b, turn.a);
        if (std::abs(angle - wanted) > 1e-6)
            faults.push_back("\"" + identifier + "\" stands turned by "
                             + std::to_string(int(std::lround(angle * 180 / std::numbers::pi))) + " degrees, not "
                             + std::to_string(int(std::lround(wanted * 180 / std::numbers::pi))));
    }
    return faults;
}

std::vector<std::string> reachable(const std::vector<std::string>& closers)
{
    std::vector<std::string> found;
    for (const std::string& identifier : closers)
        if (ui::View* view = ui::EventInjector::findView(identifier); view && ui::EventInjector::reaches(*view))
            found.push_back(identifier);
    return found;
}

}
