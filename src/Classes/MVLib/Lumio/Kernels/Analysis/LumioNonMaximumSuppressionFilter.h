#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"

// Keeps a pixel whose red is a local maximum (strictly above the top, top-left, left and bottom-left neighbours, at
// least the others), black elsewhere; alpha 1.
class LumioNonMaximumSuppressionFilter : public Lumio3x3TextureSamplingFilter {
protected:
    LumioNonMaximumSuppressionFilter();
};
