/*
 * Blends two inputs by subtracting, pixel by pixel, the second input's red, green and blue from
 * the first's while keeping the first input's alpha; the fragment shader is all this filter adds
 * to the two-input base.
 */
#include "src/Classes/MVLib/Lumio/LumioSubtractBlendFilter.h"

namespace {

const char* const s_fragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture2;
void main()
{
    mediump vec4 b = texture2D(inputImageTexture, textureCoordinate);
    mediump vec4 o = texture2D(inputImageTexture2, textureCoordinate2);
    gl_FragColor = vec4(b.rgb - o.rgb, b.a);
}
)";

}

LumioSubtractBlendFilter::LumioSubtractBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
