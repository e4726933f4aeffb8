/*
 * Builds a two-pass, five-tap box blur in which one shader pair serves both passes. The vertex
 * shader places taps at 1.5 and 3.5 texel steps either side of the centre. The blur size sets the
 * texel spacing on both axes, so one value controls how far the taps reach.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBoxBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

const char* const s_boxBlurVertexShader = R"(attribute vec4 position;
attribute vec2 inputTextureCoordinate;
uniform float texelWidthOffset;
uniform float texelHeightOffset;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 twoStepsLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
varying vec2 twoStepsRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 firstOffset = vec2(1.5 * texelWidthOffset, 1.5 * texelHeightOffset);
    vec2 secondOffset = vec2(3.5 * texelWidthOffset, 3.5 * texelHeightOffset);
    centerTextureCoordinate = inputTextureCoordinate;
    oneStepLeftTextureCoordinate = inputTextureCoordinate - firstOffset;
    twoStepsLeftTextureCoordinate = inputTextureCoordinate - secondOffset;
    oneStepRightTextureCoordinate = inputTextureCoordinate + firstOffset;
    twoStepsRightTextureCoordinate = inputTextureCoordinate + secondOffset;
}
)";

// The five equal fifths sum to 1, so a flat region passes through unchanged.
const std::string s_boxBlurFragmentShader = std::string(kLumioFiveTapFragmentDeclarations) + R"(void main()
{
    lowp vec4 fragmentColor = texture2D(inputImageTexture, centerTextureCoordinate) * 0.2;
    fragmentColor += texture2D(inputImageTexture, oneStepLeftTextureCoordinate) * 0.2;
    fragmentColor += texture2D(inputImageTexture, oneStepRightTextureCoordinate) * 0.2;
    fragmentColor += texture2D(inputImageTexture, twoStepsLeftTextureCoordinate) * 0.2;
    fragmentColor += texture2D(inputImageTexture, twoStepsRightTextureCoordinate) * 0.2;
    gl_FragColor = fragmentColor;
}
)";

}

LumioBoxBlurFilter::LumioBoxBlurFilter()
    : LumioTwoPassTextureSamplingFilter(s_boxBlurVertexShader, s_boxBlurFragmentShader, s_boxBlurVertexShader,
                                        s_boxBlurFragmentShader)
{
    setBlurSize(1.0);
}

void LumioBoxBlurFilter::setBlurSize(double blurSize)
{
    // Stores the size for blurSize() and applies it as the spacing of both passes, so the blur is
    // equal along each axis.
    m_blurSize = blurSize;
    setVerticalTexelSpacing(blurSize);
    setHorizontalTexelSpacing(blurSize);
}
