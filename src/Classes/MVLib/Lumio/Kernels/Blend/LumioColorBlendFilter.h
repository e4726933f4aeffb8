#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Colour blend: the overlay's hue and saturation with the base's luminosity.
class LumioColorBlendFilter : public LumioTwoInputFilter {
protected:
    LumioColorBlendFilter();
};
