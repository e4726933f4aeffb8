/*
 * Blurs only inside a circle. Both passes run the nine-tap Gaussian, but only a fragment whose
 * centre sample lies within blurRadius of blurCenter gets the weighted sum; every other fragment
 * copies its own texel. The circle's uniforms are read in both passes, so each setter writes them
 * into both the first and the second program. On a change of input size, setInputSize asks
 * lumioAspectRatioForNewInputSize whether a new aspect ratio must be sent.
 */
#include "src/Classes/MVLib/Lumio/LumioGaussianBlurPositionFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioInputAspectRatio.h"

namespace {

// y is stretched about 0.5 by aspectRatio so the circle is round in pixels. With aspectRatio 2, y
// 0.75 becomes 0.75 × 2 + 0.5 − 1 = 1.0, while y 0.5 stays 0.5.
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

LumioGaussianBlurPositionFilter::LumioGaussianBlurPositionFilter() : LumioGaussianBlurPositionFilter({}, {}, {}, {}) {}

// Empty texts fall back through lumioShaderOrDefault to the shared nine-tap vertex shader and to
// this file's fragment shader.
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
    // The defaults give spacing 1, radius 1 around the centre and a square aspect. With aspect 1
    // that circle covers the whole unit square, since the farthest corner is about 0.707 from
    // (0.5, 0.5).
    setBlurSize(1.0);
    setBlurRadius(1.0);
    setBlurCenter({0.5, 0.5});
    setAspectRatio(1.0);
}

// Looks the uniform up by name in each program on every call, and sets it on that program
// explicitly rather than on the default one.
void LumioGaussianBlurPositionFilter::setOnBothPasses(GLfloat value, const char* uniformName)
{
    setFloat(value, m_filterProgram->uniformIndex(uniformName), m_filterProgram);
    setFloat(value, m_secondFilterProgram->uniformIndex(uniformName), m_secondFilterProgram);
}

void LumioGaussianBlurPositionFilter::setBlurSize(double blurSize)
{
    m_blurSize = blurSize;
    setVerticalTexelSpacing(blurSize);
    setHorizontalTexelSpacing(blurSize);
}

// Done per program here because blurCenter is a vec2, which setOnBothPasses cannot send.
void LumioGaussianBlurPositionFilter::setBlurCenter(Point center)
{
    m_blurCenter = center;
    setPoint(center, m_filterProgram->uniformIndex("blurCenter"), m_filterProgram);
    setPoint(center, m_secondFilterProgram->uniformIndex("blurCenter"), m_secondFilterProgram);
}

void LumioGaussianBlurPositionFilter::setBlurRadius(double radius)
{
    m_blurRadius = radius;
    setOnBothPasses(GLfloat(radius), "blurRadius");
}

void LumioGaussianBlurPositionFilter::setAspectRatio(double aspectRatio)
{
    m_aspectRatio = aspectRatio;
    setOnBothPasses(GLfloat(aspectRatio), "aspectRatio");
}

// Reads the stored size before the base call replaces m_inputTextureSize. The helper weighs the
// old, stored and new sizes with the rotation and yields a ratio only when one should be sent.
void LumioGaussianBlurPositionFilter::setInputSize(Size newSize, int textureIndex)
{
    const Size previous = m_inputTextureSize;
    LumioTwoPassTextureSamplingFilter::setInputSize(newSize, textureIndex);
    if (auto aspectRatio = lumioAspectRatioForNewInputSize(previous, m_inputTextureSize, newSize, m_inputRotation))
        setAspectRatio(*aspectRatio);
}
