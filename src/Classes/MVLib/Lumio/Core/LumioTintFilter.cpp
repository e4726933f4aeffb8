/*
 * Keeps the colour for color() and writes its first three components to filterColor; the intensity
 * goes straight to its uniform.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioTintFilter.h"

LumioTintFilter::LumioTintFilter(const std::string& fragmentShader, double intensity, const LumioVector4& color)
    : LumioFilter(fragmentShader)
{
    setIntensity(intensity);
    setColor(color);
}

void LumioTintFilter::setColor(const LumioVector4& color)
{
    m_color = color;
    // The fourth component stays in m_color and never reaches the shader.
    setColorRed(color[0], color[1], color[2]);
}

void LumioTintFilter::setColorRed(GLfloat red, GLfloat green, GLfloat blue) { m_filterColor.set({red, green, blue}); }
