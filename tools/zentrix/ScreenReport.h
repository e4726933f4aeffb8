#pragma once
#include <string>
#include <vector>

// What a person sees on the screen now, told to a script: the alerts and the controls a finger reaches. Main thread.
namespace screenreport {

struct Alert {
    std::string title;
    std::string message;
};

// Every alert on the screen, from the back to the front: the system's alerts, those presented as alert controllers
// (the review's "Quick Save" hint) and the maker's own. An alert answered is gone from here at once, though it
// still fades out.
std::vector<Alert> alertsOnScreen();

// `report`'s lines of the alerts: "alert: <title>: <message>", each on one line.
std::string alertLines();

// `controls`: a line for each control a finger reaches now, from the back of the screen to its front, naming it as
// a script does (its accessibility identifier, or for a button without one its title in quotes, as `press` takes
// it) and saying what it is: "control: <name> (<what>)". In the background no finger reaches any: one line says so.
std::string controlLines();
inline constexpr char noControlsInTheBackground[] =
    "controls: none, the application is in the background (foreground, open or a shortcut brings it forward)";

}
