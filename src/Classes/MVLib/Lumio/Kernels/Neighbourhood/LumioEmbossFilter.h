#pragma once
#include "src/Classes/MVLib/Lumio/Kernels/Neighbourhood/Lumio3x3ConvolutionFilter.h"

// Relief: a convolution lighting edges from the top left; intensity 0 is the identity.
class LumioEmbossFilter : public Lumio3x3ConvolutionFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }

protected:
    LumioEmbossFilter();

private:
    double m_intensity = 0;
};
