/*
 * Picks a colour from a fade between outerColor and innerColor, each scaled by its own alpha. It
 * takes 0.167 of that colour's channel sum off every channel and then adds the colour; alpha is
 * kept.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAddFilter.h"

namespace {

// Example: o = (0.3, 0.15, 0) sums to 0.45, so every channel first loses about 0.075; net, red
// gains 0.225, green 0.075 and blue loses 0.075.
const char* const s_gradientAddFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float startFade;
uniform mediump float endFade;
uniform mediump vec4 innerColor;
uniform mediump vec4 outerColor;
uniform int gradientType;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float v = textureCoordinate.y;
    if (gradientType == 1)
        v = 1.0 - distance(textureCoordinate, vec2(0.5, 0.5));
    mediump vec3 o = outerColor.rgb * outerColor.a;
    if (v > endFade)
        o = innerColor.rgb * innerColor.a;
    else if (v >= startFade)
        o = mix(outerColor.rgb * outerColor.a, innerColor.rgb * innerColor.a, smoothstep(startFade, endFade, v));
    gl_FragColor = vec4(c.rgb - (o.r + o.g + o.b) * 0.167 + o, c.a);
}
)";

}

LumioGradientAddFilter::LumioGradientAddFilter() : LumioFadeGradientFilter(s_gradientAddFragmentShader) {}
