#pragma once
#include "platform/av/capture/CaptureTypes.h"

namespace av {

// The light in front of the simulated cameras: how much exposure (seconds times ISO) a correct picture
// needs, the light's colour, and where the subject is in focus. Tests change it to see the cameras follow.
struct SceneConditions {
    double exposureProduct = 100.0 / 60;   // 1/60 s at ISO 100
    TemperatureAndTint light{5000, 0};
    float focusLensPosition = 0.6f;   // the lens position that makes the centre sharp
    bool operator==(const SceneConditions&) const = default;
};

}
