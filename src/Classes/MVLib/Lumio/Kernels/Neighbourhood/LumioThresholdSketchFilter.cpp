/*
 * Assembles a threshold sketch shader from the shared neighbour-sampling pieces and hands it to
 * the threshold edge base.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioThresholdSketchFilter.h"

namespace {

// The output is a hard 0 or 1. A flat area has magnitude 0, so 1 - 0 passes any threshold up to 1
// and shows white.
const std::string s_thresholdSketchFragmentShader = std::string("precision highp float;\n")
    + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
uniform lowp float threshold;
void main()
{
)" + kLumioNearbyRedSamplesString
    + R"(
    float h = -topLeft - 2.0 * top - topRight + bottomLeft + 2.0 * bottom + bottomRight;
    float v = -bottomLeft - 2.0 * left - topLeft + bottomRight + 2.0 * right + topRight;
    gl_FragColor = vec4(vec3(step(threshold, 1.0 - length(vec2(h, v)))), 1.0);
}
)";

}

LumioThresholdSketchFilter::LumioThresholdSketchFilter()
    : LumioThresholdEdgeDetectionFilter(s_thresholdSketchFragmentShader)
{
}
