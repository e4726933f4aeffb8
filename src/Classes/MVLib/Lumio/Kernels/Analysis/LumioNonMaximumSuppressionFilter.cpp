/*
 * Zeroes every pixel whose red is not a local maximum of its 3x3 neighbourhood and keeps the
 * others' colour. A single pass of the shared 3x3 sampling filter does all the work.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioNonMaximumSuppressionFilter.h"

namespace {

// The first four neighbours may equal the centre, but the last four must be strictly lower. Of two
// equal horizontal neighbours, only the left one survives: its right neighbour passes the
// non-strict test, while the right pixel fails the strict test against its left neighbour.
const std::string s_nonMaximumSuppressionFragmentShader =
    std::string("precision highp float;\n") + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
void main()
{
    vec4 centre = texture2D(inputImageTexture, textureCoordinate);
    float multiplier = step(texture2D(inputImageTexture, bottomTextureCoordinate).r, centre.r)
        * step(texture2D(inputImageTexture, bottomRightTextureCoordinate).r, centre.r)
        * step(texture2D(inputImageTexture, rightTextureCoordinate).r, centre.r)
        * step(texture2D(inputImageTexture, topRightTextureCoordinate).r, centre.r)
        * (1.0 - step(centre.r, texture2D(inputImageTexture, topTextureCoordinate).r))
        * (1.0 - step(centre.r, texture2D(inputImageTexture, topLeftTextureCoordinate).r))
        * (1.0 - step(centre.r, texture2D(inputImageTexture, leftTextureCoordinate).r))
        * (1.0 - step(centre.r, texture2D(inputImageTexture, bottomLeftTextureCoordinate).r));
    gl_FragColor = vec4(centre.rgb * multiplier, 1.0);
}
)";

}

LumioNonMaximumSuppressionFilter::LumioNonMaximumSuppressionFilter()
    : Lumio3x3TextureSamplingFilter(s_nonMaximumSuppressionFragmentShader)
{
}
