/*
 * Computes (c - 0.5) * contrast + 0.5 per channel, keeping alpha. Contrast 2 maps 0.75 to 1.0 and
 * 0.25 to 0, and contrast 0 gives flat mid-grey.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioContrastFilter.h"

namespace {

const char* const s_contrastFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float contrast;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4((c.rgb - vec3(0.5)) * contrast + vec3(0.5), c.a);
}
)";

}

LumioContrastFilter::LumioContrastFilter() : LumioFilter(s_contrastFragmentShader) {}
