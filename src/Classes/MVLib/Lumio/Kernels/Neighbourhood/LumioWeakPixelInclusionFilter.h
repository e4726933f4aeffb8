#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"

// Keeps an edge pixel only when enough edge strength surrounds it: white where the nine reds sum to 1.5 or more and the
// centre is lit.
class LumioWeakPixelInclusionFilter : public Lumio3x3TextureSamplingFilter {
protected:
    LumioWeakPixelInclusionFilter();
};
