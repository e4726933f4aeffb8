#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Subtract blend: base minus overlay, keeping the base's alpha.
class LumioSubtractBlendFilter : public LumioTwoInputFilter {
protected:
    LumioSubtractBlendFilter();
};
