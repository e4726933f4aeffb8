/*
 * Raises red, green and blue to the gamma, keeping alpha. Gamma 2 turns 0.5 into 0.25, 0.5 turns
 * it into about 0.71, and 1 leaves it unchanged.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGammaFilter.h"

namespace {

const char* const s_gammaFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float gamma;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(pow(c.rgb, vec3(gamma)), c.a);
}
)";

}

LumioGammaFilter::LumioGammaFilter() : LumioFilter(s_gammaFragmentShader) {}
