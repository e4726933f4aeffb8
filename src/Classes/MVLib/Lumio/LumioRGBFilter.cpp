/*
 * Multiplies red, green and blue by their own factors and writes alpha 1. The constructor looks up
 * the three uniforms and starts every factor at 1, which leaves colour unchanged.
 */
#include "src/Classes/MVLib/Lumio/LumioRGBFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

// Factors above 1 brighten: a red factor of 0.5 turns 0.8 into 0.4, and a factor of 1.5 turns it
// into 1.2 before output.
const char* const s_RGBFragmentShader = R"(precision mediump float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float red;
uniform highp float green;
uniform highp float blue;
void main()
{
    lowp vec4 c = texture2D(inputImageTexture, textureCoordinate);
    gl_FragColor = vec4(c.r * red, c.g * green, c.b * blue, 1.0);
}
)";

}

LumioRGBFilter::LumioRGBFilter() : LumioFilter(s_RGBFragmentShader)
{
    m_redUniform = m_filterProgram->uniformIndex("red");
    m_greenUniform = m_filterProgram->uniformIndex("green");
    m_blueUniform = m_filterProgram->uniformIndex("blue");
    setRed(1.0);
    setGreen(1.0);
    setBlue(1.0);
}

// Keeps the double for red() and sends it narrowed to GLfloat.
void LumioRGBFilter::setRed(double red)
{
    m_red = red;
    setFloat(GLfloat(red), m_redUniform);
}

void LumioRGBFilter::setGreen(double green)
{
    m_green = green;
    setFloat(GLfloat(green), m_greenUniform);
}

void LumioRGBFilter::setBlue(double blue)
{
    m_blue = blue;
    setFloat(GLfloat(blue), m_blueUniform);
}
