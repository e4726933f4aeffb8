#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"

// Texture code: one bit per neighbour at least as bright (red) as the centre, as grey over 255; alpha 1.
class LumioLocalBinaryPatternFilter : public Lumio3x3TextureSamplingFilter {
protected:
    LumioLocalBinaryPatternFilter();
};
