#pragma once
#include "src/Classes/MVLib/Lumio/LumioTwoInputFilter.h"

// Adds the overlay to the base, saturating where the sum passes the joint alpha.
class LumioGlowingFilter : public LumioTwoInputFilter {
protected:
    LumioGlowingFilter();
};
