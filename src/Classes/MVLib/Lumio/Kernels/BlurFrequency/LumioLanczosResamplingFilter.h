#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"

// Resizes with a Lanczos (a = 3) kernel of nine taps per axis: the first pass resamples the height into a
// framebuffer of the input's width, the second the width. The output size is given with forceProcessingAtSize; the
// steps are one texel of the original picture.
class LumioLanczosResamplingFilter : public LumioTwoPassTextureSamplingFilter {
public:
    Size originalImageSize() const { return m_originalImageSize; }

    void setInputSize(Size newSize, int textureIndex) override;
    void setFilterFBO() override;
    void setupFilterForSize(Size filterFrameSize) override;

protected:
    LumioLanczosResamplingFilter();

private:
    Size firstPassSize();

    Size m_originalImageSize;
};
