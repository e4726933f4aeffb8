#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Turns the hue in YIQ space by an angle.
class LumioHueFilter : public LumioFilter {
public:
    // Degrees in; kept (and answered) in radians.
    void setHue(double degrees);
    double hue() const { return m_hue.value(); }

protected:
    LumioHueFilter();

private:
    LumioUniform<double> m_hue{*this, "hueAdjust"};
};
