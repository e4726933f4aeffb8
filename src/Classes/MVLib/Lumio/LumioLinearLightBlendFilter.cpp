/*
 * Linear-light blend of a second input onto the first, with alpha forced to 1.
 */
#include "src/Classes/MVLib/Lumio/LumioLinearLightBlendFilter.h"

namespace {

// The result is the base plus twice the overlay minus one, clamped. An overlay of 0.5 leaves the
// base as it is, while base 0.4 and overlay 0.7 give 0.8.
const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(clamp(b.rgb + 2.0 * o.rgb - 1.0, 0.0, 1.0), 1.0);
}
)";

}

LumioLinearLightBlendFilter::LumioLinearLightBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
