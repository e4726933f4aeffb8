#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Linear burn: the sum less one, keeping the base's alpha.
class LumioLinearBurnBlendFilter : public LumioTwoInputFilter {
protected:
    LumioLinearBurnBlendFilter();
};
