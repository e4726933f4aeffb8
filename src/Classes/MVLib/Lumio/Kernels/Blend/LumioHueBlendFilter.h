#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Hue blend: the overlay's hue with the base's saturation and luminosity.
class LumioHueBlendFilter : public LumioTwoInputFilter {
protected:
    LumioHueBlendFilter();
};
