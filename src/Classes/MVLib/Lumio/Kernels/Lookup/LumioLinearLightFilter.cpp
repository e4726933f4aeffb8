/*
 * Sets each channel to 3c - 1, clamped to 0..1: 0.5 stays 0.5, a third and below give 0, two
 * thirds and above give 1; alpha is 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioLinearLightFilter.h"

namespace {

const char* const s_linearLightFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(clamp(3.0 * c.rgb - 1.0, 0.0, 1.0), 1.0);
}
)";

}

LumioLinearLightFilter::LumioLinearLightFilter() : LumioFilter(s_linearLightFragmentShader) {}
