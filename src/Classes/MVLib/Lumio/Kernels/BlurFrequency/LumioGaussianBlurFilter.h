#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"

// A nine-tap separable blur, first down the picture, then across it. The blur size is the distance between
// the taps in texels; it is written into both texel spacings of the base, so a new blur always blurs.
class LumioGaussianBlurFilter : public LumioTwoPassTextureSamplingFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }

protected:
    LumioGaussianBlurFilter();
    // An empty text takes the kernel's own.
    LumioGaussianBlurFilter(const std::string& firstStageVertexShader, const std::string& firstStageFragmentShader,
                            const std::string& secondStageVertexShader, const std::string& secondStageFragmentShader);

    bool readsAtTexelCentres() const override;
    bool secondPassReadsAtTexelCentres() const override { return readsAtTexelCentres(); }

private:
    double m_blurSize = 0;
    bool m_ownShaders = false;   // the kernel's own texts: taps a whole number of texel spacings apart
};
