#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// A blur towards a centre: nine taps along the line to the centre, further apart the further the pixel is; the
// centre itself stays sharp.
class LumioZoomBlurFilter : public LumioFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }
    // Given upright; the shader gets it mapped through the input's rotation.
    void setBlurCenter(Point center);
    Point blurCenter() const { return m_blurCenter; }
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;

protected:
    LumioZoomBlurFilter();

private:
    GLint m_blurSizeUniform = -1;
    GLint m_blurCenterUniform = -1;
    double m_blurSize = 0;
    Point m_blurCenter;
};
