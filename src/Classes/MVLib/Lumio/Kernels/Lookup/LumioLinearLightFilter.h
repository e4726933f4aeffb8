#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Linear light of the image with itself; alpha 1.
class LumioLinearLightFilter : public LumioFilter {
protected:
    LumioLinearLightFilter();
};
