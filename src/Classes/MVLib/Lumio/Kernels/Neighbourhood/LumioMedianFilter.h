#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"

// The per-channel median of each pixel and its eight neighbours; alpha 1.
class LumioMedianFilter : public Lumio3x3TextureSamplingFilter {
protected:
    LumioMedianFilter();
};
