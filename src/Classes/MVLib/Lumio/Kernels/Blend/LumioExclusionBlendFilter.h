#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Exclusion blend, keeping the base's alpha.
class LumioExclusionBlendFilter : public LumioTwoInputFilter {
protected:
    LumioExclusionBlendFilter();
};
