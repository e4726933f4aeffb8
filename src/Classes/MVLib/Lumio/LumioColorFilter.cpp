/*
 * Mixes each pixel toward a fixed colour by an intensity and keeps alpha. The setters store their
 * values and upload them to uniforms found in the constructor.
 */
#include "src/Classes/MVLib/Lumio/LumioColorFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

namespace {

const char* const s_fragmentShader = R"(precision mediump float;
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

LumioColorFilter::LumioColorFilter()
    : LumioFilter(s_fragmentShader)
{
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_filterColorUniform = m_filterProgram->uniformIndex("filterColor");
    setIntensity(1.0);
    // With the default intensity of 1, every pixel becomes the filter colour. Only the first three
    // components reach the shader; the fourth is kept for color() alone.
    setColor(LumioVector4{0.6f, 0.45f, 0.3f, 1});
}

void LumioColorFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

void LumioColorFilter::setColor(const LumioVector4& color)
{
    m_color = color;
    setColorRed(color[0], color[1], color[2]);
}

// Uploads without touching m_color, so color() keeps returning the last value given to setColor.
void LumioColorFilter::setColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColorUniform);
}
