#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// Inverts the colour, keeping alpha.
class LumioColorInvertFilter : public LumioFilter {
protected:
    LumioColorInvertFilter();
};
