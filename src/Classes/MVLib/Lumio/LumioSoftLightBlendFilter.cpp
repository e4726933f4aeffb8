/*
 * Blends the second input over the first with a soft-light formula, run by the two-input base.
 */
#include "src/Classes/MVLib/Lumio/LumioSoftLightBlendFilter.h"

namespace {

// An opaque mid-grey overlay (0.5, alpha 1) over an opaque base b gives b·(b + 1 − b) = b, leaving
// the base unchanged.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = b * (o.a * (b / b.a) + 2.0 * o * (1.0 - b / b.a)) + o * (1.0 - b.a) + b * (1.0 - o.a);
}
)";

}

LumioSoftLightBlendFilter::LumioSoftLightBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
