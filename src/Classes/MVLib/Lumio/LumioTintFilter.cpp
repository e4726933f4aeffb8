/*
 * Stores a tint's intensity and colour and writes them to the shader's uniforms; the constructor
 * looks up both locations before it sets the initial values, so those first writes reach the
 * program.
 */
#include "src/Classes/MVLib/Lumio/LumioTintFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"

LumioTintFilter::LumioTintFilter(const std::string& fragmentShader, double intensity, const LumioVector4& color)
    : LumioFilter(fragmentShader)
{
    m_intensityUniform = m_filterProgram->uniformIndex("intensity");
    m_filterColorUniform = m_filterProgram->uniformIndex("filterColor");
    setIntensity(intensity);
    setColor(color);
}

void LumioTintFilter::setIntensity(double intensity)
{
    m_intensity = intensity;
    setFloat(GLfloat(intensity), m_intensityUniform);
}

void LumioTintFilter::setColor(const LumioVector4& color)
{
    m_color = color;
    // Only the first three components reach the shader; the fourth is kept for color() alone.
    setColorRed(color[0], color[1], color[2]);
}

void LumioTintFilter::setColorRed(GLfloat red, GLfloat green, GLfloat blue)
{
    setVec3({red, green, blue}, m_filterColorUniform);
}
