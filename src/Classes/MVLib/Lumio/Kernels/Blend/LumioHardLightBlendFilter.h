#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Hard-light blend: the overlay blend decided on the overlay's components.
class LumioHardLightBlendFilter : public LumioTwoInputFilter {
protected:
    LumioHardLightBlendFilter();
};
