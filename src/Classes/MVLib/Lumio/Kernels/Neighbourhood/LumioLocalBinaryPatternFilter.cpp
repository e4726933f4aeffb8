/*
 * Computes a local binary pattern in the shader. Each neighbour whose red is at least the centre's
 * sets one bit (step gives 1 when the centre is not above the neighbour). The bits run top right
 * as 1, then top, top left, left, bottom left, bottom and bottom right, to right as 128. The byte
 * is written as grey over 255 with alpha 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/LumioLocalBinaryPatternFilter.h"

namespace {

const std::string s_localBinaryPatternFragmentShader =
    std::string("precision highp float;\n") + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
void main()
{
    float centre = texture2D(inputImageTexture, textureCoordinate).r;
    float byteTally = step(centre, texture2D(inputImageTexture, topRightTextureCoordinate).r);
    byteTally += 2.0 * step(centre, texture2D(inputImageTexture, topTextureCoordinate).r);
    byteTally += 4.0 * step(centre, texture2D(inputImageTexture, topLeftTextureCoordinate).r);
    byteTally += 8.0 * step(centre, texture2D(inputImageTexture, leftTextureCoordinate).r);
    byteTally += 16.0 * step(centre, texture2D(inputImageTexture, bottomLeftTextureCoordinate).r);
    byteTally += 32.0 * step(centre, texture2D(inputImageTexture, bottomTextureCoordinate).r);
    byteTally += 64.0 * step(centre, texture2D(inputImageTexture, bottomRightTextureCoordinate).r);
    byteTally += 128.0 * step(centre, texture2D(inputImageTexture, rightTextureCoordinate).r);
    gl_FragColor = vec4(vec3(byteTally / 255.0), 1.0);
}
)";

}

// Example: if only top and left are as bright as the centre, the byte is 2 + 8 = 10, grey 10/255;
// a flat area sets every bit, 255, white.
LumioLocalBinaryPatternFilter::LumioLocalBinaryPatternFilter()
    : Lumio3x3TextureSamplingFilter(s_localBinaryPatternFragmentShader)
{
}
