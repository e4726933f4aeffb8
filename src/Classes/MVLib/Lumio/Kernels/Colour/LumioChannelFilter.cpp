/*
 * Weights each channel by filterColor, sums the results, adds intensity and writes opaque grey.
 * For example, white with weights (0.6, 0.45, 0.3) and intensity 0 gives 1.35. The weights need
 * not sum to 1.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioChannelFilter.h"

namespace {

const char* const s_channelFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float intensity;
uniform lowp vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    lowp vec3 p = c.rgb * filterColor;
    lowp float s = p.r + p.g + p.b + intensity;
    gl_FragColor = vec4(s, s, s, 1.0);
}
)";

}

LumioChannelFilter::LumioChannelFilter()
    : LumioTintFilter(s_channelFragmentShader, 1.0, LumioVector4{0.6f, 0.45f, 0.3f, 1})
{
}
