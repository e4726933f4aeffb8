/*
 * Builds the threshold kernel, which sets r, g and b to 0 or 1 from the pixel's luminance and
 * keeps alpha.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioLuminanceThresholdFilter.h"

namespace {

// step() gives 1 when the luminance is at least the threshold. So with the default 0.5, a
// luminance of exactly 0.5 turns white.
const char* const s_luminanceThresholdFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform mediump float threshold;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(vec3(step(threshold, dot(c.rgb, W))), c.a);
}
)";

}

LumioLuminanceThresholdFilter::LumioLuminanceThresholdFilter() : LumioFilter(s_luminanceThresholdFragmentShader) {}
