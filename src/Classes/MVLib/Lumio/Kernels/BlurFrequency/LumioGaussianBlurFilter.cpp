/*
 * Builds a nine-tap separable blur from the shared nine-tap vertex text and a fragment text of
 * fixed weights, and any stage text left empty falls back to those defaults. A flag records
 * whether all four texts fell back, because only then does the filter claim that its taps read
 * single texels. setBlurSize writes one value into both texel spacings, so both passes always step
 * the same distance.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"

#include <cmath>

namespace {

// The nine weights are symmetric about tap 4, the pixel itself, and add up to exactly 1, so a flat
// area keeps its brightness through both passes.
const char* const s_gaussianBlurFragmentShader = R"(uniform sampler2D inputImageTexture;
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

}

LumioGaussianBlurFilter::LumioGaussianBlurFilter() : LumioGaussianBlurFilter({}, {}, {}, {}) {}

LumioGaussianBlurFilter::LumioGaussianBlurFilter(const std::string& firstStageVertexShader,
                                                 const std::string& firstStageFragmentShader,
                                                 const std::string& secondStageVertexShader,
                                                 const std::string& secondStageFragmentShader)
    : LumioTwoPassTextureSamplingFilter(
        lumioShaderOrDefault(firstStageVertexShader, kLumioNineTapSamplingVertexShaderString),
        lumioShaderOrDefault(firstStageFragmentShader, s_gaussianBlurFragmentShader),
        lumioShaderOrDefault(secondStageVertexShader, kLumioNineTapSamplingVertexShaderString),
        lumioShaderOrDefault(secondStageFragmentShader, s_gaussianBlurFragmentShader)),
      m_ownShaders(firstStageVertexShader.empty() && firstStageFragmentShader.empty() && secondStageVertexShader.empty()
                   && secondStageFragmentShader.empty())
{
    // Starts one texel between taps, which is a whole spacing, so with the default texts
    // readsAtTexelCentres already holds after construction.
    setBlurSize(1.0);
}

// The taps lie whole texel spacings from the drawn pixel: with whole spacings, each lands on a texel's centre,
// where linear filtering reads that texel alone.
bool LumioGaussianBlurFilter::readsAtTexelCentres() const
{
    // Blur size 2.0 gives floor(2.0) == 2.0 on both axes, so this returns true, while 1.5 gives
    // floor 1 ≠ 1.5 and returns false; when any custom text was given it is false whatever the
    // size.
    return m_ownShaders && std::floor(m_verticalTexelSpacing) == m_verticalTexelSpacing
        && std::floor(m_horizontalTexelSpacing) == m_horizontalTexelSpacing;
}

void LumioGaussianBlurFilter::setBlurSize(double blurSize)
{
    m_blurSize = blurSize;
    setVerticalTexelSpacing(blurSize);
    setHorizontalTexelSpacing(blurSize);
}
