/*
 * Declares the colour-dodge blend as a two-input filter with no settings of its own.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputFilter.h"

// Colour-dodge blend; alpha 1.
class LumioColorDodgeBlendFilter : public LumioTwoInputFilter {
protected:
    LumioColorDodgeBlendFilter();
};
