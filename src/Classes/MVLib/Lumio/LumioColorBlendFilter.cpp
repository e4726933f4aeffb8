/*
 * Applies the colour blend mode: the overlay's hue and saturation at the base's luminance,
 * weighted by the overlay alpha. The base alpha is kept.
 */
#include "src/Classes/MVLib/Lumio/LumioColorBlendFilter.h"

namespace {

// When any component falls below 0 or above 1, clipColor scales the components toward the
// luminance. This keeps that luminance and brings the extreme component back to the range edge.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
highp float lum(highp vec3 c)
{
    return dot(c, vec3(0.3, 0.59, 0.11));
}
highp vec3 clipColor(highp vec3 c)
{
    highp float l = lum(c);
    highp float n = min(min(c.r, c.g), c.b);
    highp float x = max(max(c.r, c.g), c.b);
    if (n < 0.0)
        c = l + ((c - l) * l) / (l - n);
    if (x > 1.0)
        c = l + ((c - l) * (1.0 - l)) / (x - l);
    return c;
}
highp vec3 setLum(highp vec3 c, highp float l)
{
    return clipColor(c + (l - lum(c)));
}
void main()
{
    highp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb * (1.0 - o.a) + setLum(o.rgb, lum(b.rgb)) * o.a, b.a);
}
)";

}

LumioColorBlendFilter::LumioColorBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
