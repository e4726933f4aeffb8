#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioMakersEdgeFilter.h"

// The inverted colour lit by the edges: bright only where edges are.
class LumioGlowFilter2 : public LumioMakersEdgeFilter {
protected:
    LumioGlowFilter2();
};
