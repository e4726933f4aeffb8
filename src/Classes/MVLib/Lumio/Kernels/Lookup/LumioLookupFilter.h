#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Maps each colour through a 512 x 512 lookup picture (the second input) of 8 x 8 tiles of 64 x 64: blue picks two
// neighbouring tiles, red and green the place inside each, and the two are mixed.
class LumioLookupFilter : public LumioTwoInputFilter {
protected:
    LumioLookupFilter();
};
