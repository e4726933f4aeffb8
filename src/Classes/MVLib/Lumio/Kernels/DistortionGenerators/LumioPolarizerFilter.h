/*
 * Declares the polarizer's intensity and two colours as shader uniforms, defaulting to 1.2, blue
 * and red.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Splits the colours between the first key colour and the second colour.
class LumioPolarizerFilter : public LumioFilter {
public:
    void setIntensity(double intensity) { m_intensity.set(intensity); }
    double intensity() const { return m_intensity.value(); }
    // Both setters take red, green and blue only; the shader keeps the input pixel's alpha.
    void setColor1Red(GLfloat red, GLfloat green, GLfloat blue);
    void setColor2Red(GLfloat red, GLfloat green, GLfloat blue);

protected:
    LumioPolarizerFilter();

private:
    LumioUniform<double> m_intensity{*this, "intensity", 1.2};
    LumioUniform<LumioVector3> m_filterColor1{*this, "filterColor1", {0, 0, 1}};
    LumioUniform<LumioVector3> m_filterColor2{*this, "filterColor2", {1, 0, 0}};
};
