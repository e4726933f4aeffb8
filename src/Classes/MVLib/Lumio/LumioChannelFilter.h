#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Mixes the channels into grey by the colour's weights and adds the intensity; alpha 1.
class LumioChannelFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }
    void setColor(const LumioVector4& color);
    void setColorRed(GLfloat red, GLfloat green, GLfloat blue);
    const LumioVector4& color() const { return m_color; }

protected:
    LumioChannelFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
    GLint m_filterColorUniform = -1;
    LumioVector4 m_color = {};
};
