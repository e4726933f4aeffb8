/*
 * Gives the nearby-texel sampling base a 3x3 convolution shader. The base declares the eight
 * neighbour coordinates that the shader reads. The convolutionMatrix uniform comes from
 * m_convolutionKernel, which starts as the identity (centre weight 1, all others 0). Only RGB is
 * weighted and summed; alpha is copied from the centre.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/Lumio3x3ConvolutionFilter.h"

namespace {

// The rows go up as the matrix's columns, so convolutionMatrix[0] is the top row.
const std::string s_3x3ConvolutionFragmentShader =
    std::string("precision highp float;\n") + kLumioNearbyTexelSamplingFragmentDeclarations + R"(
uniform mediump mat3 convolutionMatrix;
void main()
{
    mediump vec4 centre = texture2D(inputImageTexture, textureCoordinate);
    mediump vec3 sum = texture2D(inputImageTexture, topLeftTextureCoordinate).rgb * convolutionMatrix[0][0]
        + texture2D(inputImageTexture, topTextureCoordinate).rgb * convolutionMatrix[0][1]
        + texture2D(inputImageTexture, topRightTextureCoordinate).rgb * convolutionMatrix[0][2]
        + texture2D(inputImageTexture, leftTextureCoordinate).rgb * convolutionMatrix[1][0]
        + centre.rgb * convolutionMatrix[1][1]
        + texture2D(inputImageTexture, rightTextureCoordinate).rgb * convolutionMatrix[1][2]
        + texture2D(inputImageTexture, bottomLeftTextureCoordinate).rgb * convolutionMatrix[2][0]
        + texture2D(inputImageTexture, bottomTextureCoordinate).rgb * convolutionMatrix[2][1]
        + texture2D(inputImageTexture, bottomRightTextureCoordinate).rgb * convolutionMatrix[2][2];
    gl_FragColor = vec4(sum, centre.a);
}
)";

}

// A kernel whose weights do not add up to 1 changes brightness but never opacity, because only the
// colour sum uses the weights.
Lumio3x3ConvolutionFilter::Lumio3x3ConvolutionFilter() : Lumio3x3TextureSamplingFilter(s_3x3ConvolutionFragmentShader)
{
}
