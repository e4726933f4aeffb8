#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"

// Pulls the picture towards the centre inside a circle. Its aspect ratio stays 1 unless a caller sets it, so on a
// non-square picture the circle is an ellipse in pixels.
class LumioPinchDistortionFilter : public LumioCenteredDistortionFilter {
protected:
    LumioPinchDistortionFilter();
};
