#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Film grain: a pseudo-random offset per pixel and channel, from its position and colour.
class LumioGrainFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }

protected:
    LumioGrainFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
};
