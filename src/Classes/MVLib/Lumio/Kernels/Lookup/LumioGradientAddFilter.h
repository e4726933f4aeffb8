#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioFadeGradientFilter.h"

// Adds the gradient's colour to the image, less a third of its sum, so grey stays grey.
class LumioGradientAddFilter : public LumioFadeGradientFilter {
protected:
    LumioGradientAddFilter();
};
