#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Scales the colour by two to the power of the exposure.
class LumioExposureFilter : public LumioFilter {
public:
    void setExposure(double exposure) { m_exposure.set(exposure); }
    double exposure() const { return m_exposure.value(); }

protected:
    LumioExposureFilter();

private:
    LumioUniform<double> m_exposure{*this, "exposure", 0.0};
};
