#pragma once
#include "platform/ui/app/Orientation.h"

#include <string>
#include <vector>

// What must hold of the screen on top, whatever it is: each check answers the faults it sees, in words, empty when
// the screen is whole.
namespace screenchecks {

// The frontmost window fills the screen as the interface is turned, and the screen on top fills the window.
std::vector<std::string> fillsTheWindow();
// Every control a person can see on the screen on top lies inside the window and inside every view that holds it
// (its panel), its middle and most of it, where a finger reaches it (controls in scrolling content may lie beyond
// the window).
std::vector<std::string> controlsInside();
// The view named is on the screen and its picture is drawn, not black (waits a while for pictures that load).
std::vector<std::string> contentDrawn(const std::string& identifier);
// The screen in charge shows an orientation it supports, and the one the phone is held in (as the person turned
// it, whatever the application wrote as the device's orientation) when it turns so.
std::vector<std::string> followsThePhone(ui::DeviceOrientation held);
// The controls named (of a screen that stays upright) stand as the phone is held: turned a quarter turn one way or
// the other when it is held sideways, upright otherwise.
std::vector<std::string> standAsHeld(const std::vector<std::string>& controls, ui::DeviceOrientation held);
// Controls among `closers` that a finger reaches now.
std::vector<std::string> reachable(const std::vector<std::string>& closers);

}
