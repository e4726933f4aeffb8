#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A radial glow of the filter colour from the top centre, laid on by the overlay blend; alpha 1.
class LumioColorGradientFilter : public LumioFilter {
public:
    void setEndPoint(double endPoint);
    double endPoint() const { return m_endPoint; }
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setColor(const LumioVector4& color);
    void setColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& color() const { return m_color; }

protected:
    LumioColorGradientFilter();

private:
    GLint m_endPointUniform = -1;
    double m_endPoint = {};
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    GLint m_filterColorUniform = -1;
    LumioVector4 m_color = {};
};
