#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioQuantizedEdgeFilter.h"

// The makers' edge kernels: the Sobel magnitude E of the red channel over the eight input neighbours, turned into
// a colour by each kernel's own last line. `threshold` and `quantizationLevels` reach uniforms the shaders declare
// but never read; they are kept because callers set them.
class LumioMakersEdgeFilter : public LumioQuantizedEdgeFilter {
protected:
    // `output` is a GLSL expression of `edge` (the magnitude) and `colour` (the pixel's colour).
    explicit LumioMakersEdgeFilter(const std::string& output);
};
