/*
 * Reuses the Gaussian blur's two-pass machinery with a bilateral fragment shader on both passes,
 * and keeps one distance factor on both programs.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioBilateralFilter.h"

namespace {

// The fixed weights sum to 1. Each side tap is reduced by its capped colour distance, and the sum
// is renormalised by the weight kept, so at worst only the centre remains.
const char* const s_bilateralFragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[9];
uniform mediump float distanceNormalizationFactor;
void main()
{
    lowp vec4 centralColor = texture2D(inputImageTexture, blurCoordinates[4]);
    lowp float gaussianWeightTotal = 0.18;
    lowp vec4 sum = centralColor * 0.18;
    float weights[9];
    weights[0] = 0.05; weights[1] = 0.09; weights[2] = 0.12; weights[3] = 0.15;
    weights[5] = 0.15; weights[6] = 0.12; weights[7] = 0.09; weights[8] = 0.05;
    for (int i = 0; i < 9; i++) {
        if (i == 4)
            continue;
        lowp vec4 sampleColor = texture2D(inputImageTexture, blurCoordinates[i]);
        lowp float distanceFromCentralColor = min(distance(centralColor, sampleColor) * distanceNormalizationFactor, 1.0);
        lowp float gaussianWeight = weights[i] * (1.0 - distanceFromCentralColor);
        gaussianWeightTotal += gaussianWeight;
        sum += sampleColor * gaussianWeight;
    }
    gl_FragColor = sum / gaussianWeightTotal;
}
)";

}

LumioBilateralFilter::LumioBilateralFilter()
    : LumioGaussianBlurFilter({}, s_bilateralFragmentShader, {}, s_bilateralFragmentShader)
{
    setBlurSize(4.0);
}

void LumioBilateralFilter::setDistanceNormalizationFactor(double factor)
{
    // The two uniforms share a name but belong to different programs, so both must be set for the
    // two passes to weigh alike.
    m_firstDistanceNormalizationFactor.set(factor);
    m_secondDistanceNormalizationFactor.set(factor);
}
