#pragma once
#include <string>
#include <vector>

// How a person reaches each screen of the application from the capture screen, and how each one closes: the one
// table both sweeps walk (the rotation sweep turns the phone on every screen, the way-back sweep closes every
// screen by each control it shows).
namespace screenroutes {

// One thing a person does (a command of the application's script language) and the state it leads to, which the
// sweep waits for: "view <identifier>" (a finger reaches it), "shown <identifier>" (on the screen, touchable or not),
// "camera" (the capture screen is usable), "turbo-preview", "turbo-frames <N>", "run-going", "run-ended", "photos <N>",
// "thumbnails <grid>", or nothing.
struct Step {
    std::string command = {};
    std::string until = {};
};

// What the application holds before the route starts.
enum class Shot { Nothing, Photos, TurboRecording };

struct ScreenRoute {
    std::string name = {};                 // the row's name in the tests' names
    std::string parent = {};               // the route this one starts from (empty: the capture screen)
    Shot shot = Shot::Nothing;             // what is shot before the route is walked
    std::vector<std::string> setup = {};   // settings stored before launch, as "key value"
    std::vector<Step> steps = {};          // from the parent's screen to this one
    std::string shown = {};                // what a finger reaches once the screen is up
    std::string content = {};              // the view whose picture must be drawn, not black (empty: none)
    // Each way of closing the screen (a control it shows, with what a person answers after), ending on what is
    // shown then; the first is the one the sweeps use to leave.
    std::vector<std::vector<Step>> exits = {};
    bool turnsOnly = false;       // a state of a screen (zoomed, a run going): the rotation sweep's only
    bool covers = true;           // false for a panel over part of its parent, whose ways out stay in reach
    bool touchable = true;        // whether `shown` takes touches (else it need only be on the screen)
    int leastSystemVersion = 0;   // the system a device needs for the screen (0: any)
    // Controls of a screen that stays upright which turn to stand as the phone is held (a quarter turn when it is
    // held sideways), from the moment the screen opens.
    std::vector<std::string> turnedControls = {};
};

const std::vector<ScreenRoute>& routes();
const ScreenRoute& route(const std::string& name);
// The route and those it starts from, the capture screen's child first.
std::vector<const ScreenRoute*> path(const ScreenRoute& route);
// The identifier a "tap <identifier>" command touches (empty for other commands).
std::string tappedIdentifier(const std::string& command);

}
