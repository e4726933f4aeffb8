/*
 * Takes the Sobel gradient of the red channel over the 3 x 3 neighbourhood that the base class
 * samples. The gradient's length goes to red, and a direction snapped to one of eight goes to
 * green and blue.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioDirectionalSobelEdgeDetectionFilter.h"

namespace {

// Adding 0.617316 before the floor sends a unit component to 1 once it reaches 1 - 0.617316, which
// is sin 22.5°. So (0.92, 0.38) snaps to (1, 0), while (0.71, 0.71) snaps to (1, 1).
const std::string s_directionalSobelEdgeDetectionFragmentShader = std::string("precision highp float;\n")
    + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
void main()
{
)" + kLumioNearbyRedSamplesString
    + R"(
    vec2 gradient = vec2(-bottomLeft - 2.0 * left - topLeft + bottomRight + 2.0 * right + topRight,
        -topLeft - 2.0 * top - topRight + bottomLeft + 2.0 * bottom + bottomRight);
    float magnitude = length(gradient);
    // A flat spot has no direction: it packs as (0, 0), mid grey, and its zero magnitude makes the suppression
    // stage drop it whatever the direction says.
    vec2 direction = magnitude > 0.0 ? gradient / magnitude : vec2(0.0);
    direction = sign(direction) * floor(abs(direction) + 0.617316);
    gl_FragColor = vec4(magnitude, direction * 0.5 + 0.5, 1.0);
}
)";

}

LumioDirectionalSobelEdgeDetectionFilter::LumioDirectionalSobelEdgeDetectionFilter()
    : Lumio3x3TextureSamplingFilter(s_directionalSobelEdgeDetectionFragmentShader)
{
}
