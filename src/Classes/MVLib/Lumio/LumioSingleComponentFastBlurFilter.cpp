/*
 * Makes a single-channel fast blur by handing LumioFastBlurFilter its own fragment shader, so that
 * base's setBlurSize still applies.
 */
#include "src/Classes/MVLib/Lumio/LumioSingleComponentFastBlurFilter.h"

namespace {

// Blurs the red channel only, over five taps. The weights sum to 1.0 (0.2270270270 + 2 ×
// 0.3162162162 + 2 × 0.0702702703), so a flat area keeps its value, and the result is written as
// opaque grey.
const char* const s_fragmentShader = R"(precision highp float;
uniform sampler2D inputImageTexture;
varying highp vec2 centerTextureCoordinate;
varying highp vec2 oneStepLeftTextureCoordinate;
varying highp vec2 twoStepsLeftTextureCoordinate;
varying highp vec2 oneStepRightTextureCoordinate;
varying highp vec2 twoStepsRightTextureCoordinate;
void main()
{
    lowp float sum = texture2D(inputImageTexture, centerTextureCoordinate).r * 0.2270270270;
    sum += texture2D(inputImageTexture, oneStepLeftTextureCoordinate).r * 0.3162162162;
    sum += texture2D(inputImageTexture, oneStepRightTextureCoordinate).r * 0.3162162162;
    sum += texture2D(inputImageTexture, twoStepsLeftTextureCoordinate).r * 0.0702702703;
    sum += texture2D(inputImageTexture, twoStepsRightTextureCoordinate).r * 0.0702702703;
    gl_FragColor = vec4(sum, sum, sum, 1.0);
}
)";

}

LumioSingleComponentFastBlurFilter::LumioSingleComponentFastBlurFilter()
    : LumioFastBlurFilter(s_fragmentShader)
{
}
