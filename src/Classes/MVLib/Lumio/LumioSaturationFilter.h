#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Moves each colour towards (below 1) or away from (above 1) its luminance.
class LumioSaturationFilter : public LumioFilter {
public:
    void setSaturation(double saturation);
    double saturation() const { return m_saturation; }

protected:
    LumioSaturationFilter();

private:
    GLint m_saturationUniform = -1;
    double m_saturation = {};
};
