#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioBlurredTwoInputFilter.h"

// Sharpening: the picture pushed away from its Gaussian blur; intensity 1 gives the input back, above 1 sharpens.
class LumioUnsharpMaskFilter : public LumioBlurredTwoInputFilter {
public:
    void setIntensity(double intensity);
    double intensity() const { return m_intensity; }

protected:
    LumioUnsharpMaskFilter();

private:
    double m_intensity = 0;
};
