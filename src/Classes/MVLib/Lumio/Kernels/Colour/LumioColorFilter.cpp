/*
 * Mixes the colour linearly towards filterColor by intensity, keeping alpha. For example,
 * intensity 0.5 with filter colour (0.6, 0.45, 0.3) turns white into (0.8, 0.725, 0.65).
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorFilter.h"

namespace {

const char* const s_colorFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float intensity;
uniform lowp vec3 filterColor;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(mix(c.rgb, filterColor, intensity), c.a);
}
)";

}

LumioColorFilter::LumioColorFilter() : LumioTintFilter(s_colorFragmentShader, 1.0, LumioVector4{0.6f, 0.45f, 0.3f, 1})
{
}
