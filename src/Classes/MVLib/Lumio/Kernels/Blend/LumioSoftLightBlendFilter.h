#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Soft-light blend, all four channels.
class LumioSoftLightBlendFilter : public LumioTwoInputFilter {
protected:
    LumioSoftLightBlendFilter();
};
