#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A kernel tinted by a filter colour at an intensity; its shader declares "intensity" and the colour's red, green
// and blue as "filterColor". color() answers the four floats last given to setColor().
class LumioTintFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setColor(const LumioVector4& color);
    void setColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& color() const { return m_color; }

protected:
    LumioTintFilter(const std::string& fragmentShader, double intensity, const LumioVector4& color);

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    GLint m_filterColorUniform = -1;
    LumioVector4 m_color = {};
};
