#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"

// Stretches the picture out from the centre: the middle half shows the picture at half its distance from the centre.
class LumioStretchDistortionFilter : public LumioCenteredDistortionFilter {
protected:
    LumioStretchDistortionFilter();
};
