#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Additive blend, saturating where the sum passes the joint alpha.
class LumioAddBlendFilter : public LumioTwoInputFilter {
protected:
    LumioAddBlendFilter();
};
