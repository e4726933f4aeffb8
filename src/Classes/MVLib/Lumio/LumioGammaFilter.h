#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Raises every colour component to the gamma.
class LumioGammaFilter : public LumioFilter {
public:
    void setGamma(double gamma);
    double gamma() const { return m_gamma; }

protected:
    LumioGammaFilter();

private:
    GLint m_gammaUniform = -1;
    double m_gamma = {};
};
