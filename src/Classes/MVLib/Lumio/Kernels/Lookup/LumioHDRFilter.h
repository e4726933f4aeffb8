#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Overlays the image brightened four times onto itself at half strength; alpha 1.
class LumioHDRFilter : public LumioFilter {
protected:
    LumioHDRFilter();
};
