/*
 * Shifts every colour component by a brightness uniform and leaves alpha as it is.
 */
#include "src/Classes/MVLib/Lumio/LumioBrightnessFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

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

LumioBrightnessFilter::LumioBrightnessFilter() : LumioFilter(s_brightnessFragmentShader)
{
    m_brightnessUniform = m_filterProgram->uniformIndex("brightness");
    // The default of 0 adds nothing. The setter does not clamp, so shader output may leave the
    // 0..1 range.
    setBrightness(0.0);
}

void LumioBrightnessFilter::setBrightness(double brightness)
{
    m_brightness = brightness;
    setFloat(GLfloat(brightness), m_brightnessUniform);
}
