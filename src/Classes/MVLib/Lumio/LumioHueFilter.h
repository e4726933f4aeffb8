#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Turns the hue in YIQ space by an angle.
class LumioHueFilter : public LumioFilter {
public:
    // Degrees in; kept (and answered) in radians.
    void setHue(double degrees);
    double hue() const { return m_hue; }

protected:
    LumioHueFilter();

private:
    GLint m_hueAdjustUniform = -1;
    double m_hue = 0;
};
