/*
 * Builds a two-input darken blend. Per channel, the shader takes the smaller of each colour
 * weighted by the other's alpha, adds each input's share not covered by the other, and always
 * writes alpha 1.
 */
#include "src/Classes/MVLib/Lumio/LumioDarkenBlendFilter.h"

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
    gl_FragColor = vec4(min(o.rgb * b.a, b.rgb * o.a) + o.rgb * (1.0 - b.a) + b.rgb * (1.0 - o.a), 1.0);
}
)";

}

LumioDarkenBlendFilter::LumioDarkenBlendFilter()
    : LumioTwoInputFilter(s_fragmentShader)
{
}
