#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMakersEdgeFilter.h"

// Dark edges on white: one minus the edge magnitude as grey.
class LumioSketchFilter2 : public LumioMakersEdgeFilter {
protected:
    LumioSketchFilter2();
};
