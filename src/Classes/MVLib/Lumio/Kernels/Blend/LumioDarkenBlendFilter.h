#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Darken blend: the darker of the two colours, weighted by the other's alpha; alpha 1.
class LumioDarkenBlendFilter : public LumioTwoInputFilter {
protected:
    LumioDarkenBlendFilter();
};
