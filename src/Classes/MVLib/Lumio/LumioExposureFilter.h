#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Scales the colour by two to the power of the exposure.
class LumioExposureFilter : public LumioFilter {
public:
    void setExposure(double exposure);
    double exposure() const { return m_exposure; }

protected:
    LumioExposureFilter();

private:
    GLint m_exposureUniform = -1;
    double m_exposure = {};
};
