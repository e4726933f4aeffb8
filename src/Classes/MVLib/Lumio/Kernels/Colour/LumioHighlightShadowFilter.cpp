/*
 * Builds the highlight and shadow kernel, which adds one amount to all three colour channels,
 * picked by the pixel's luminance.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioHighlightShadowFilter.h"

namespace {

// Below a luminance of 0.5 the amount is shadows × ((0.5 − l) × 2)², otherwise it is highlights ×
// ((l − 0.5) × 2)². With l = 0.25 and shadows = 0.4 that is 0.4 × 0.25 = 0.1 added to r, g and b.
const char* const s_highlightShadowFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
const mediump vec3 W = vec3(0.2125, 0.7154, 0.0721);
uniform mediump float shadows;
uniform mediump float highlights;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    mediump float l = dot(c.rgb, W);
    mediump float change = l < 0.5 ? shadows * pow((0.5 - l) * 2.0, 2.0) : highlights * pow((l - 0.5) * 2.0, 2.0);
    gl_FragColor = vec4(c.rgb + change, c.a);
}
)";

}

LumioHighlightShadowFilter::LumioHighlightShadowFilter() : LumioFilter(s_highlightShadowFragmentShader) {}
