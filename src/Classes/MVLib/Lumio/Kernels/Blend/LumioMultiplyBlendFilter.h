#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Multiply blend of the overlay onto the base, all four channels.
class LumioMultiplyBlendFilter : public LumioTwoInputFilter {
protected:
    LumioMultiplyBlendFilter();
};
