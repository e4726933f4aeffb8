#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioFadeGradientFilter.h"

// Mixes the outer colour in below the start of the fade and the inner one above its end.
class LumioGradientFilter : public LumioFadeGradientFilter {
protected:
    LumioGradientFilter();
};
