#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"
#include "platform/ui/app/Orientation.h"
#include "platform/ui/events/Touch.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

class Button;
class View;
class Window;

// Acts on the screen as a person would, for tests and the application's script driver: fingers down, moved
// and lifted at screen points (each goes to the frontmost visible window that takes it), taps and presses on
// views, typing into the focused field, turning the device. Time-taking gestures advance a manual clock, or
// wait on the real one.
class EventInjector {
public:
    // Single fingers by number; the answer of touchDown names the finger.
    static int touchDown(Point screenPoint);
    static void touchMove(int finger, Point screenPoint);
    static void touchUp(int finger);
    static void touchCancel(int finger);
    // Several fingers moving in one event (pinches).
    static void touchesMove(const std::vector<std::pair<int, Point>>& moves);

    // A view's centre on the screen, and the view a finger there would reach.
    static Point screenCenter(const View& view);
    static View* viewAtScreenPoint(Point screenPoint);
    // Whether a finger at the view's centre would reach it or one of its subviews now: not hidden, not covered
    // (by another window, or by a screen still on its way in or out), interactive, in a visible window.
    static bool reaches(View& view);

    // Taps at the view's centre; refused (nothing sent) when a finger there would not reach the view or one
    // of its subviews (hidden, covered, not interactive, in no visible window).
    static Result<void> tap(View& view, int taps = 1);
    static Result<void> longPress(View& view, double seconds);
    // A finger from one point to another of the view's coordinates, in `steps` moves 10 ms apart.
    static Result<void> drag(View& view, Point from, Point to, int steps = 5);
    // Two fingers around the view's centre moving apart (scale above 1) or together.
    static Result<void> pinch(View& view, double scale, int steps = 5);

    // The frontmost visible button (any window, front to back) whose title or accessibility identifier is
    // `title`, then a tap on it: answers alerts and presses screen buttons alike.
    static Result<void> pressButton(const std::string& title);
    static Button* findButton(const std::string& title);
    static View* findView(const std::string& accessibilityIdentifier);

    // Types into the key window's focused text field, one character at a time.
    static Result<void> typeText(const std::string& text);

    // A press of the hardware camera button, held for `seconds`: began and ended go to the camera event
    // interaction of the frontmost visible view that has one; refused when none is on screen.
    static Result<void> pressCameraButton(double seconds = 0.1);

    // Turns the device; the interface follows when the screen on top allows it.
    static void rotateDevice(DeviceOrientation orientation);

    // Lets `seconds` pass: advances a manual clock, or runs the loop for that long on the real one.
    static void wait(double seconds);

private:
    static void lift(int finger, TouchPhase phase);
};

}
