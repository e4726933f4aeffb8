#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"

// Gradient of the red channel: magnitude in red, the direction rounded to one of eight and packed into green and blue
// as (d + 1) / 2.
class LumioDirectionalSobelEdgeDetectionFilter : public Lumio3x3TextureSamplingFilter {
protected:
    LumioDirectionalSobelEdgeDetectionFilter();
};
