#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Pushes bluish pixels to blue and the others to orange.
class LumioFullPolarizerFilter : public LumioFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }

protected:
    LumioFullPolarizerFilter();

private:
    GLint m_intensityUniform = -1;
    double m_intensity = {};
};
