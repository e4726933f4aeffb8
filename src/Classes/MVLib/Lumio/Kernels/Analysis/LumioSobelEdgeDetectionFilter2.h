#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMakersEdgeFilter.h"

// White edges on black: the edge magnitude as grey.
class LumioSobelEdgeDetectionFilter2 : public LumioMakersEdgeFilter {
protected:
    LumioSobelEdgeDetectionFilter2();
};
