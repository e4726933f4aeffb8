/*
 * Reuses the fast five-tap blur with a fragment text that reads only the red channel and writes it
 * as opaque grey. The text is built once from the shared five-tap declarations followed by this
 * main.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentFastBlurFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

#include <string>

namespace {

// The weights add up to 1 (0.2270270270 + 2 × 0.3162162162 + 2 × 0.0702702703), so a flat red
// level comes through unchanged.
const std::string s_singleComponentFastBlurFragmentShader =
    std::string(kLumioFiveTapFragmentDeclarations) + R"(void main()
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
    : LumioFastBlurFilter(s_singleComponentFastBlurFragmentShader)
{
}
