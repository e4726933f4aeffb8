#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTintFilter.h"

// Tinted grey: the luminance laid on the filter colour by the overlay rule.
class LumioMonochromeFilter : public LumioTintFilter {
protected:
    LumioMonochromeFilter();
};
