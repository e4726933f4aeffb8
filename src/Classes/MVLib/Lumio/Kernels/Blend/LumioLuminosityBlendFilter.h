#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Luminosity blend: the overlay's luminosity with the base's hue and saturation.
class LumioLuminosityBlendFilter : public LumioTwoInputFilter {
protected:
    LumioLuminosityBlendFilter();
};
