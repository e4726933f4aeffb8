#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorMatrixFilter.h"

// The colour matrix set to a sepia tone.
class LumioSepiaFilter : public LumioColorMatrixFilter {
protected:
    LumioSepiaFilter();
};
