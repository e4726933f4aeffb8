/*
 * Saturation blend of a second input onto the first. The base keeps its hue and luminance but
 * takes the overlay's saturation, mixed in by the overlay's alpha, and the base's alpha is kept.
 */
#include "src/Classes/MVLib/Lumio/LumioSaturationBlendFilter.h"

namespace {

// setSat maps the largest component to s, the smallest to 0 and the middle one in proportion.
// setLum shifts the colour back to the base luminance, and clipColor pulls out-of-range components
// towards that luminance. Example with base (0.8, 0.4, 0.2) and overlay saturation 0.3: setSat
// gives (0.3, 0.1, 0), and setLum adds 0.498 − 0.149 = 0.349, giving (0.649, 0.449, 0.349). A grey
// base collapses to 0 and comes back as the same grey.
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
highp float sat(highp vec3 c)
{
    return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b);
}
// Decided on strict comparisons, so equal components fall to the later cases.
highp vec3 setSat(highp vec3 c, highp float s)
{
    if (c.r > c.g) {
        if (c.r > c.b) {
            if (c.g > c.b) {
                c.g = (c.g - c.b) * s / (c.r - c.b);
                c.b = 0.0;
            } else {
                c.b = (c.b - c.g) * s / (c.r - c.g);
                c.g = 0.0;
            }
            c.r = s;
        } else {
            c.r = (c.r - c.g) * s / (c.b - c.g);
            c.b = s;
            c.g = 0.0;
        }
    } else if (c.r > c.b) {
        c.r = (c.r - c.b) * s / (c.g - c.b);
        c.g = s;
        c.b = 0.0;
    } else if (c.g > c.b) {
        c.b = (c.b - c.r) * s / (c.g - c.r);
        c.g = s;
        c.r = 0.0;
    } else if (c.b > c.g) {
        c.g = (c.g - c.r) * s / (c.b - c.r);
        c.b = s;
        c.r = 0.0;
    } else {
        c = vec3(0.0);
    }
    return c;
}
void main()
{
    highp vec4 b = texture2D(inputImageTexture, textureCoordinate);
    highp vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb * (1.0 - o.a) + setLum(setSat(b.rgb, sat(o.rgb)), lum(b.rgb)) * o.a, b.a);
}
)";

}

LumioSaturationBlendFilter::LumioSaturationBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
