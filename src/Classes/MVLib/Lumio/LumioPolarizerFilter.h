#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Splits the colours between the first key colour and the second colour.
class LumioPolarizerFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setColor1Red(GLfloat red, GLfloat green, GLfloat blue);
    void setColor2Red(GLfloat red, GLfloat green, GLfloat blue);

protected:
    LumioPolarizerFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    GLint m_filterColor1Uniform = -1;
    GLint m_filterColor2Uniform = -1;
};
