/*
 * Builds the saturation kernel, which blends each pixel between its grey luminance and its own
 * colour.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioSaturationFilter.h"

namespace {

// With c.r = 0.6, L = 0.5 and saturation 2, mix gives 0.5 + 2 × 0.1 = 0.7. Saturation 0 gives pure
// grey.
const char* const s_saturationFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform lowp float saturation;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp float L = dot(c.rgb, W);
    gl_FragColor = vec4(mix(vec3(L), c.rgb, saturation), c.a);
}
)";

}

LumioSaturationFilter::LumioSaturationFilter() : LumioFilter(s_saturationFragmentShader) {}
