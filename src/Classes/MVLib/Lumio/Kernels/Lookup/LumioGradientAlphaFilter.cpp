/*
 * Scales the colour down near y = 0 and near y = 1, each ramp switched off by its end point, then
 * mixes the result with the original by weight; alpha is kept.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioGradientAlphaFilter.h"

namespace {

// With the defaults (top 0.3, smooth, weight 0.7) at y = 0.15: g = 0.5 and smoothstep gives 0.5,
// so the output is 0.65 of the colour.
const char* const s_gradientAlphaFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform mediump float endPointTop;
uniform mediump float endPointBottom;
uniform mediump float weight;
uniform int mixType;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float y = textureCoordinate.y;
    mediump vec3 r = c.rgb;
    if (endPointTop > 0.0) {
        mediump float g = min(y / endPointTop, 1.0);
        if (mixType == 0)
            r = c.rgb * g;
        else if (mixType == 1)
            r = c.rgb * smoothstep(0.0, 1.0, g);
    }
    if (endPointBottom < 1.0) {
        mediump float g = max((y - endPointBottom) / (1.0 - endPointBottom), 0.0);
        if (mixType == 0)
            r = r * (1.0 - g);
        else if (mixType == 1)
            r = r * (1.0 - smoothstep(0.0, 1.0, g));
    }
    gl_FragColor = vec4(mix(c.rgb, r, weight), c.a);
}
)";

}

LumioGradientAlphaFilter::LumioGradientAlphaFilter() : LumioFilter(s_gradientAlphaFragmentShader) {}
