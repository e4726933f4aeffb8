#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Moves each colour towards (below 1) or away from (above 1) its luminance.
class LumioSaturationFilter : public LumioFilter {
public:
    void setSaturation(double saturation) { m_saturation.set(saturation); }
    double saturation() const { return m_saturation.value(); }

protected:
    LumioSaturationFilter();

private:
    LumioUniform<double> m_saturation{*this, "saturation", 1.0};
};
