#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioGaussianBlurFilter.h"

// An edge-keeping blur: the Gaussian's taps lose weight with their colour distance from the centre, down to none
// at 1 / distanceNormalizationFactor.
class LumioBilateralFilter : public LumioGaussianBlurFilter {
public:
    void setDistanceNormalizationFactor(double factor);
    double distanceNormalizationFactor() const { return m_firstDistanceNormalizationFactor.value(); }

protected:
    LumioBilateralFilter();

private:
    // Both passes weigh by it.
    LumioUniform<double> m_firstDistanceNormalizationFactor{*this, "distanceNormalizationFactor", 8.0};
    LumioUniform<double> m_secondDistanceNormalizationFactor{*this, "distanceNormalizationFactor", 8.0,
                                                             m_secondFilterProgram};
};
