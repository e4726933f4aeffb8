#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioSphereRefractionFilter.h"

// A glass ball that shows the picture upside down, with a bright rim and a highlight; transparent black around it.
class LumioGlassSphereFilter : public LumioSphereRefractionFilter {
protected:
    LumioGlassSphereFilter();
};
