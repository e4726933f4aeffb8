#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioAddBlendFilter.h"

// The additive blend, under the name the pipeline's glow stages use.
class LumioGlowingFilter : public LumioAddBlendFilter {
protected:
    LumioGlowingFilter() = default;
};
