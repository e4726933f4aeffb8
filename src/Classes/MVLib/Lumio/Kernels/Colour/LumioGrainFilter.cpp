/*
 * Seeds a hash from the pixel position, then stirs in colour and position three times to get one
 * fract value in [0, 1) per channel. Centring by 0.5 and scaling by intensity bounds the offsets
 * to [-intensity/2, intensity/2), which is ±0.1 at the default 0.2. The shader has no time input,
 * so the same position and colour always get the same grain.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrainFilter.h"

namespace {

const char* const s_grainFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float intensity;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    highp vec2 p = textureCoordinate;
    highp float m = fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
    highp vec3 grain;
    m += (1.34349 * c.r + 1.85785 * c.g + 1.37599 * c.b + 1.86796 * p.x + 1.57687 * p.y) * 1.5747931234;
    grain.r = fract(100.0 * m);
    m += (1.78954 * c.g + 1.45575 * c.b + 1.23567 * p.x + 1.23411 * p.y + 1.90123 * c.r) * 1.6753487954;
    grain.g = fract(100.0 * m);
    m += (1.45234 * c.b + 1.17522 * p.x + 1.06953 * p.y + 1.09664 * c.r + 1.33668 * c.g) * 1.3444345566;
    grain.b = fract(100.0 * m);
    gl_FragColor = vec4(c.rgb + (grain - 0.5) * intensity, c.a);
}
)";

}

LumioGrainFilter::LumioGrainFilter() : LumioFilter(s_grainFragmentShader) {}
