#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"

// An even blur over nine texels per axis: five taps, four of them between two texels, each weighing a fifth.
class LumioBoxBlurFilter : public LumioTwoPassTextureSamplingFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }

protected:
    LumioBoxBlurFilter();

private:
    double m_blurSize = 0;
};
