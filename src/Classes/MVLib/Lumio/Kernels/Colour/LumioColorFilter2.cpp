/*
 * Mixes towards filterColor, then scales the result so its luminance matches the input's. For
 * example, grey 0.5 with (0, 0.3, 1) at intensity 0.26 mixes to (0.37, 0.448, 0.63). That has
 * luminance about 0.445, and scaling by about 1.125 gives roughly (0.42, 0.50, 0.71).
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter2.h"

namespace {

const char* const s_colorFilter2FragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform mediump float intensity;
uniform mediump vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump vec3 m = mix(c.rgb, filterColor, intensity);
    m = m * (dot(c.rgb, W) / dot(m, W));
    gl_FragColor = vec4(m, c.a);
}
)";

}

LumioColorFilter2::LumioColorFilter2()
    : LumioTintFilter(s_colorFilter2FragmentShader, 0.26, LumioVector4{0, 0.3f, 1, 1})
{
}
