/*
 * Mixes outerColor into the image where the fade value is below startFade and innerColor where it
 * is above endFade, each at its own alpha. Between the two, both colours are mixed in with
 * smoothstep weights; alpha is kept.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientFilter.h"

namespace {

// Type 1 measures from the centre: the centre gives 1 (inner colour), a corner about 0.29 (outer
// colour at the defaults 0.3 and 0.7). Any other type uses y.
const char* const s_gradientFragmentShader = R"(precision mediump float;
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
    mediump vec3 r;
    if (v < startFade) {
        r = mix(c.rgb, outerColor.rgb, outerColor.a);
    } else if (v > endFade) {
        r = mix(c.rgb, innerColor.rgb, innerColor.a);
    } else {
        mediump float g = smoothstep(startFade, endFade, v);
        r = mix(c.rgb, innerColor.rgb, g * innerColor.a);
        r = mix(r, outerColor.rgb, (1.0 - g) * outerColor.a);
    }
    gl_FragColor = vec4(r, c.a);
}
)";

}

LumioGradientFilter::LumioGradientFilter() : LumioFadeGradientFilter(s_gradientFragmentShader) {}
