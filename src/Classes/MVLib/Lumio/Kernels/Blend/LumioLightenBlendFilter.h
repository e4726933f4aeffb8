#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Lighten blend: the larger of the two, all four channels.
class LumioLightenBlendFilter : public LumioTwoInputFilter {
protected:
    LumioLightenBlendFilter();
};
