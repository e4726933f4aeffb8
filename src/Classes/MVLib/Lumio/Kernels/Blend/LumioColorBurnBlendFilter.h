#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Colour-burn blend, all four channels.
class LumioColorBurnBlendFilter : public LumioTwoInputFilter {
protected:
    LumioColorBurnBlendFilter();
};
