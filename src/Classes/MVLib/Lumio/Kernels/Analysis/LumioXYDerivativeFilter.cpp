/*
 * Supplies the Sobel base with a second pass whose output feeds the corner measures instead of an
 * edge magnitude.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioXYDerivativeFilter.h"

namespace {

// Prewitt-weighted slopes. The product dx dy can be negative, so it is shifted: -1 maps to 0 and 1
// maps to 1.
const std::string s_XYDerivativeFragmentShader = std::string("precision highp float;\n")
    + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
void main()
{
)" + kLumioNearbyRedSamplesString
    + R"(
    float dy = -topLeft - top - topRight + bottomLeft + bottom + bottomRight;
    float dx = -bottomLeft - left - topLeft + bottomRight + right + topRight;
    gl_FragColor = vec4(dx * dx, dy * dy, (dx * dy + 1.0) / 2.0, 1.0);
}
)";

}

LumioXYDerivativeFilter::LumioXYDerivativeFilter() : LumioSobelEdgeDetectionFilter(s_XYDerivativeFragmentShader) {}
