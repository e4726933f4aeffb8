/*
 * Runs the nine-tap Gaussian blur on the red channel alone and writes the result as opaque grey.
 * The vertex stages take the base's default nine-tap text, and both fragment stages take the text
 * here.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioSingleComponentGaussianBlurFilter.h"

namespace {

// The same nine weights as the colour Gaussian, which add up to 1. Green, blue and alpha of the
// input are never read.
const char* const s_singleComponentGaussianBlurFragmentShader = R"(uniform sampler2D inputImageTexture;
varying highp vec2 blurCoordinates[9];
void main()
{
    lowp float sum = 0.0;
    sum += texture2D(inputImageTexture, blurCoordinates[0]).r * 0.05;
    sum += texture2D(inputImageTexture, blurCoordinates[1]).r * 0.09;
    sum += texture2D(inputImageTexture, blurCoordinates[2]).r * 0.12;
    sum += texture2D(inputImageTexture, blurCoordinates[3]).r * 0.15;
    sum += texture2D(inputImageTexture, blurCoordinates[4]).r * 0.18;
    sum += texture2D(inputImageTexture, blurCoordinates[5]).r * 0.15;
    sum += texture2D(inputImageTexture, blurCoordinates[6]).r * 0.12;
    sum += texture2D(inputImageTexture, blurCoordinates[7]).r * 0.09;
    sum += texture2D(inputImageTexture, blurCoordinates[8]).r * 0.05;
    gl_FragColor = vec4(sum, sum, sum, 1.0);
}
)";

}

// Because non-empty fragment texts are passed, the base's own-shader flag is false, so
// readsAtTexelCentres reports false whatever the blur size.
LumioSingleComponentGaussianBlurFilter::LumioSingleComponentGaussianBlurFilter()
    : LumioGaussianBlurFilter({}, s_singleComponentGaussianBlurFragmentShader, {},
                              s_singleComponentGaussianBlurFragmentShader)
{
}
