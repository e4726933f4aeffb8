#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioQuantizedEdgeFilter.h"

// Cartoon look: colours posterised, black where the Sobel magnitude of the red channel reaches the threshold.
class LumioToonFilter : public LumioQuantizedEdgeFilter {
protected:
    LumioToonFilter();
};
