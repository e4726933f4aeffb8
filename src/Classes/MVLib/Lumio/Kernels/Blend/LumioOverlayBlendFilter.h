#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Overlay blend: multiplies the dark parts of the base and screens its light parts.
class LumioOverlayBlendFilter : public LumioTwoInputFilter {
protected:
    LumioOverlayBlendFilter();
};
