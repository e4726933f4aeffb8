#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Raises every colour component to the gamma.
class LumioGammaFilter : public LumioFilter {
public:
    void setGamma(double gamma) { m_gamma.set(gamma); }
    double gamma() const { return m_gamma.value(); }

protected:
    LumioGammaFilter();

private:
    LumioUniform<double> m_gamma{*this, "gamma", 1.0};
};
