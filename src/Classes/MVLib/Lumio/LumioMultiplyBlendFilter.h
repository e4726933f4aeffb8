#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Multiply blend of the overlay onto the base, all four channels.
class LumioMultiplyBlendFilter : public LumioTwoInputFilter {
protected:
    LumioMultiplyBlendFilter();
};
