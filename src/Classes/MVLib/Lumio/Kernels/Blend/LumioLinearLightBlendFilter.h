#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Linear light of the overlay on the base; alpha 1.
class LumioLinearLightBlendFilter : public LumioTwoInputFilter {
protected:
    LumioLinearLightBlendFilter();
};
