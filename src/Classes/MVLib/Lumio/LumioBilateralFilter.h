#pragma once
#include "src/Classes/MVLib/Lumio/LumioGaussianBlurFilter.h"

// An edge-keeping blur: the Gaussian's taps lose weight with their colour distance from the centre, down to none
// at 1 / distanceNormalizationFactor.
class LumioBilateralFilter : public LumioGaussianBlurFilter {
public:
    void setDistanceNormalizationFactor(double factor);
    double distanceNormalizationFactor() const { return m_distanceNormalizationFactor; }

protected:
    LumioBilateralFilter();

private:
    GLint m_firstDistanceNormalizationFactorUniform = -1;
    GLint m_secondDistanceNormalizationFactorUniform = -1;
    double m_distanceNormalizationFactor = 0;
};
