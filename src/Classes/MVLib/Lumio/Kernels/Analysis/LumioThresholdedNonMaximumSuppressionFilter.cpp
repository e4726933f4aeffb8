/*
 * Marks local maxima of red that reach the threshold. It uses the same asymmetric neighbour
 * comparison as plain suppression, then binarises the result into white or black in the same pass.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioThresholdedNonMaximumSuppressionFilter.h"

namespace {

// A suppressed pixel becomes 0, which comes out white only when the threshold is at most 0. A
// maximum of 0.95 with a threshold of 0.9 is white; one of 0.85 is black.
const std::string s_thresholdedNonMaximumSuppressionFragmentShader =
    std::string("precision highp float;\n") + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
uniform lowp float threshold;
void main()
{
    float centre = texture2D(inputImageTexture, textureCoordinate).r;
    float multiplier = step(texture2D(inputImageTexture, bottomTextureCoordinate).r, centre)
        * step(texture2D(inputImageTexture, bottomRightTextureCoordinate).r, centre)
        * step(texture2D(inputImageTexture, rightTextureCoordinate).r, centre)
        * step(texture2D(inputImageTexture, topRightTextureCoordinate).r, centre)
        * (1.0 - step(centre, texture2D(inputImageTexture, topTextureCoordinate).r))
        * (1.0 - step(centre, texture2D(inputImageTexture, topLeftTextureCoordinate).r))
        * (1.0 - step(centre, texture2D(inputImageTexture, leftTextureCoordinate).r))
        * (1.0 - step(centre, texture2D(inputImageTexture, bottomLeftTextureCoordinate).r));
    gl_FragColor = vec4(vec3(step(threshold, centre * multiplier)), 1.0);
}
)";

}

LumioThresholdedNonMaximumSuppressionFilter::LumioThresholdedNonMaximumSuppressionFilter()
    : Lumio3x3TextureSamplingFilter(s_thresholdedNonMaximumSuppressionFragmentShader)
{
}
