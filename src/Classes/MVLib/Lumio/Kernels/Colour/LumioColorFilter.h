#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTintFilter.h"

// Tints the colour towards the filter colour.
class LumioColorFilter : public LumioTintFilter {
protected:
    LumioColorFilter();
};
