/*
 * Builds a two-pass Gaussian blur from nine-tap shaders. The vertex shader places nine sample
 * points, up to four steps either side of each pixel along the step uniforms. The fragment shader
 * sums them with fixed weights. Any of the four shader texts may be supplied; an empty one takes
 * the built-in text. The blur size sets the texel spacing in both directions at once.
 */
#include "src/Classes/MVLib/Lumio/LumioGaussianBlurFilter.h"

namespace {

// The step's x comes from texelWidthOffset, so the first pass (a height step only) samples down the picture.
const char* const s_vertexShader = R"(attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float texelWidthOffset;
uniform float texelHeightOffset;
varying vec2 blurCoordinates[9];
void main()
{
    gl_Position = position;
    vec2 singleStepOffset = vec2(texelWidthOffset, texelHeightOffset);
    blurCoordinates[0] = inputTextureCoordinate.xy - singleStepOffset * 4.0;
    blurCoordinates[1] = inputTextureCoordinate.xy - singleStepOffset * 3.0;
    blurCoordinates[2] = inputTextureCoordinate.xy - singleStepOffset * 2.0;
    blurCoordinates[3] = inputTextureCoordinate.xy - singleStepOffset;
    blurCoordinates[4] = inputTextureCoordinate.xy;
    blurCoordinates[5] = inputTextureCoordinate.xy + singleStepOffset;
    blurCoordinates[6] = inputTextureCoordinate.xy + singleStepOffset * 2.0;
    blurCoordinates[7] = inputTextureCoordinate.xy + singleStepOffset * 3.0;
    blurCoordinates[8] = inputTextureCoordinate.xy + singleStepOffset * 4.0;
}
)";

// The weights add to exactly 1.0, that is 2 × (0.05 + 0.09 + 0.12 + 0.15) + 0.18, so a flat area
// keeps both its colour and its alpha.
const char* const s_fragmentShader = R"(uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[9];
void main()
{
    lowp vec4 sum = vec4(0.0);
    sum += texture2D(inputImageTexture, blurCoordinates[0]) * 0.05;
    sum += texture2D(inputImageTexture, blurCoordinates[1]) * 0.09;
    sum += texture2D(inputImageTexture, blurCoordinates[2]) * 0.12;
    sum += texture2D(inputImageTexture, blurCoordinates[3]) * 0.15;
    sum += texture2D(inputImageTexture, blurCoordinates[4]) * 0.18;
    sum += texture2D(inputImageTexture, blurCoordinates[5]) * 0.15;
    sum += texture2D(inputImageTexture, blurCoordinates[6]) * 0.12;
    sum += texture2D(inputImageTexture, blurCoordinates[7]) * 0.09;
    sum += texture2D(inputImageTexture, blurCoordinates[8]) * 0.05;
    gl_FragColor = sum;
}
)";

// An empty text selects the built-in shader; any other text is used as given.
std::string orDefault(const std::string& text, const char* kernelText)
{
    return text.empty() ? std::string(kernelText) : text;
}

}

// Delegates with four empty texts, so every stage uses the built-in shaders.
LumioGaussianBlurFilter::LumioGaussianBlurFilter()
    : LumioGaussianBlurFilter({}, {}, {}, {})
{
}

LumioGaussianBlurFilter::LumioGaussianBlurFilter(const std::string& firstStageVertexShader,
    const std::string& firstStageFragmentShader, const std::string& secondStageVertexShader,
    const std::string& secondStageFragmentShader)
    : LumioTwoPassTextureSamplingFilter(orDefault(firstStageVertexShader, s_vertexShader),
        orDefault(firstStageFragmentShader, s_fragmentShader), orDefault(secondStageVertexShader, s_vertexShader),
        orDefault(secondStageFragmentShader, s_fragmentShader))
{
    setBlurSize(1.0);
}

// Keeps the value for the getter and applies the same spacing vertically and horizontally, so the
// blur stays symmetric.
void LumioGaussianBlurFilter::setBlurSize(double blurSize)
{
    m_blurSize = blurSize;
    setVerticalTexelSpacing(blurSize);
    setHorizontalTexelSpacing(blurSize);
}
