#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"

// Magnifies the picture inside a circle around the centre, most at the centre.
class LumioBulgeDistortionFilter : public LumioCenteredDistortionFilter {
protected:
    LumioBulgeDistortionFilter();
};
