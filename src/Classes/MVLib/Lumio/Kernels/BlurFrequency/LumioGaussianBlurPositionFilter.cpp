/*
 * Applies the nine-tap Gaussian blur only inside a circle and copies other pixels unchanged, in
 * each of the two passes. Each pass program has its own uniforms for centre, radius and aspect
 * ratio, and every setter writes both copies so the passes test the same circle. A change of input
 * size can replace the aspect ratio through a shared helper.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurPositionFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioInputAspectRatio.h"

namespace {

// The centre tap's y is stretched about 0.5 by the aspect ratio before the distance test. With
// aspect ratio 2, y = 0, 0.5 and 1 become -0.5, 0.5 and 1.5, so the radius is measured in units of
// the width. Outside the circle the pass copies the centre tap, so the second pass also leaves
// those pixels as they came in.
const char* const s_gaussianBlurPositionFragmentShader = R"(uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[9];
uniform highp float aspectRatio;
uniform lowp vec2 blurCenter;
uniform highp float blurRadius;
void main()
{
    highp vec2 here = blurCoordinates[4];
    highp vec2 position = vec2(here.x, here.y * aspectRatio + 0.5 - 0.5 * aspectRatio);
    if (distance(blurCenter, position) < blurRadius) {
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
    } else {
        gl_FragColor = texture2D(inputImageTexture, here);
    }
}
)";

}

// Empty texts make every stage take this kernel's own shaders.
LumioGaussianBlurPositionFilter::LumioGaussianBlurPositionFilter() : LumioGaussianBlurPositionFilter({}, {}, {}, {}) {}

LumioGaussianBlurPositionFilter::LumioGaussianBlurPositionFilter(const std::string& firstStageVertexShader,
                                                                 const std::string& firstStageFragmentShader,
                                                                 const std::string& secondStageVertexShader,
                                                                 const std::string& secondStageFragmentShader)
    : LumioTwoPassTextureSamplingFilter(
        lumioShaderOrDefault(firstStageVertexShader, kLumioNineTapSamplingVertexShaderString),
        lumioShaderOrDefault(firstStageFragmentShader, s_gaussianBlurPositionFragmentShader),
        lumioShaderOrDefault(secondStageVertexShader, kLumioNineTapSamplingVertexShaderString),
        lumioShaderOrDefault(secondStageFragmentShader, s_gaussianBlurPositionFragmentShader))
{
    setBlurSize(1.0);
}

void LumioGaussianBlurPositionFilter::setBlurSize(double blurSize)
{
    m_blurSize = blurSize;
    setVerticalTexelSpacing(blurSize);
    setHorizontalTexelSpacing(blurSize);
}

void LumioGaussianBlurPositionFilter::setBlurCenter(Point center)
{
    // Writing only the first copy would leave the second pass testing against its own default
    // centre of (0.5, 0.5).
    m_firstBlurCenter.set(center);
    m_secondBlurCenter.set(center);
}

void LumioGaussianBlurPositionFilter::setBlurRadius(double radius)
{
    m_firstBlurRadius.set(radius);
    m_secondBlurRadius.set(radius);
}

void LumioGaussianBlurPositionFilter::setAspectRatio(double aspectRatio)
{
    m_firstAspectRatio.set(aspectRatio);
    m_secondAspectRatio.set(aspectRatio);
}

void LumioGaussianBlurPositionFilter::setInputSize(Size newSize, int textureIndex)
{
    // The size is read before the base call, so the helper gets the size from before the call and
    // the size after it, together with the new size and the rotation. When the helper returns no
    // value, the aspect ratio set by hand stays.
    const Size previous = m_inputTextureSize;
    LumioTwoPassTextureSamplingFilter::setInputSize(newSize, textureIndex);
    if (auto aspectRatio = lumioAspectRatioForNewInputSize(previous, m_inputTextureSize, newSize, m_inputRotation))
        setAspectRatio(*aspectRatio);
}
