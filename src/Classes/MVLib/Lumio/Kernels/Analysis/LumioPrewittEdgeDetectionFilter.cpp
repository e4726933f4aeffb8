/*
 * Prewitt edge filter: supplies the Sobel base with its own second-pass text.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioPrewittEdgeDetectionFilter.h"

namespace {

// Same sums as Sobel, but without doubling the middle row and column; edgeStrength isn't applied.
const std::string s_prewittEdgeDetectionFragmentShader = std::string("precision highp float;\n")
    + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
void main()
{
)" + kLumioNearbyRedSamplesString
    + R"(
    float h = -topLeft - top - topRight + bottomLeft + bottom + bottomRight;
    float v = -bottomLeft - left - topLeft + bottomRight + right + topRight;
    gl_FragColor = vec4(vec3(length(vec2(h, v))), 1.0);
}
)";

}

LumioPrewittEdgeDetectionFilter::LumioPrewittEdgeDetectionFilter()
    : LumioSobelEdgeDetectionFilter(s_prewittEdgeDetectionFragmentShader)
{
}
