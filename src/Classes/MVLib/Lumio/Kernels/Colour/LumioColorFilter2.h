#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTintFilter.h"

// A colour wash that keeps each pixel's luminance.
class LumioColorFilter2 : public LumioTintFilter {
protected:
    LumioColorFilter2();
};
