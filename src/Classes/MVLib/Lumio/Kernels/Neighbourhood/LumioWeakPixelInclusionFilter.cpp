/*
 * Supplies a 3x3 shader that keeps lit pixels with enough red in their neighbourhood and blanks
 * the rest.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioWeakPixelInclusionFilter.h"

namespace {

// The sum includes the centre. A centre of 1 needs only 0.5 more from its eight neighbours, while
// a centre under 0.01 stays black however strong its surroundings are. The output is 0 or 1 in
// every colour channel, with alpha 1.
const std::string s_weakPixelInclusionFragmentShader =
    std::string("precision highp float;\n") + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
void main()
{
    float centre = texture2D(inputImageTexture, textureCoordinate).r;
    float sum = centre + texture2D(inputImageTexture, bottomLeftTextureCoordinate).r
        + texture2D(inputImageTexture, topRightTextureCoordinate).r
        + texture2D(inputImageTexture, topLeftTextureCoordinate).r
        + texture2D(inputImageTexture, bottomRightTextureCoordinate).r
        + texture2D(inputImageTexture, leftTextureCoordinate).r
        + texture2D(inputImageTexture, rightTextureCoordinate).r
        + texture2D(inputImageTexture, bottomTextureCoordinate).r
        + texture2D(inputImageTexture, topTextureCoordinate).r;
    float keep = step(1.5, sum) * step(0.01, centre);
    gl_FragColor = vec4(vec3(keep), 1.0);
}
)";

}

LumioWeakPixelInclusionFilter::LumioWeakPixelInclusionFilter()
    : Lumio3x3TextureSamplingFilter(s_weakPixelInclusionFragmentShader)
{
}
