#pragma once
#include <string>

// The capture screen's own fields, beside those its parts own (the session's flags, the run's flags, torch and
// lens with the controls, orientation and aspect with the preview). The parts read the machine identifier
// from here. Main thread.
struct CaptureState {
    bool isVisible = false;   // on screen and not covered by another screen
    bool isTeleOrUltrawideLensPresent = false;
    bool locationPermission = false;
    std::string currentDevice;   // the machine identifier
    float actualDeviceBrightness = 0;
};
