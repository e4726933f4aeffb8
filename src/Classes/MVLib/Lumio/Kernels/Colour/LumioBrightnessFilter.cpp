/*
 * Adds one uniform offset to red, green and blue and leaves alpha as it is. For example,
 * brightness 0.2 turns 0.5 into 0.7.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"

namespace {

const char* const s_brightnessFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform lowp float brightness;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(c.rgb + vec3(brightness), c.a);
}
)";

}

LumioBrightnessFilter::LumioBrightnessFilter() : LumioFilter(s_brightnessFragmentShader) {}
