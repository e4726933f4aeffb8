/*
 * Builds the monochrome kernel on the tint base, with full intensity and a brown filter colour as
 * its starting values.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioMonochromeFilter.h"

namespace {

// For l = 0.25 the overlay gives 2 × 0.25 × (0.6, 0.45, 0.3) = (0.3, 0.225, 0.15). The intensity
// then blends from the original (0) to that tone (1).
const char* const s_monochromeFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform lowp float intensity;
uniform lowp vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp float l = dot(c.rgb, W);
    lowp vec3 t = l < 0.5 ? 2.0 * l * filterColor : vec3(1.0) - 2.0 * (1.0 - l) * (vec3(1.0) - filterColor);
    gl_FragColor = vec4(mix(c.rgb, t, intensity), c.a);
}
)";

}

// Only the first three components of this colour reach the shader's vec3.
LumioMonochromeFilter::LumioMonochromeFilter()
    : LumioTintFilter(s_monochromeFragmentShader, 1.0, LumioVector4{0.6f, 0.45f, 0.3f, 1})
{
}
