#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A kernel tinted by a filter colour at an intensity; its shader declares "intensity" and the colour's red, green
// and blue as "filterColor". color() answers the four floats last given to setColor().
class LumioTintFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }
    void setColor(const LumioVector4& color);
    void setColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& color() const { return m_color; }

protected:
    LumioTintFilter(const std::string& fragmentShader, double intensity, const LumioVector4& color);

private:
    LumioUniform<double> m_intensity{*this, "intensity"};
    LumioUniform<LumioVector3> m_filterColor{*this, "filterColor"};
    LumioVector4 m_color = {};
};
