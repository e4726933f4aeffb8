#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Normal blend of a premultiplied-looking overlay onto the base.
class LumioNormalBlendFilter : public LumioTwoInputFilter {
protected:
    LumioNormalBlendFilter();
};
