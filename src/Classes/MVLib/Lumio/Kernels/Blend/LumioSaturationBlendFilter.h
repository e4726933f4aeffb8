#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Saturation blend: the overlay's saturation with the base's hue and luminosity.
class LumioSaturationBlendFilter : public LumioTwoInputFilter {
protected:
    LumioSaturationBlendFilter();
};
