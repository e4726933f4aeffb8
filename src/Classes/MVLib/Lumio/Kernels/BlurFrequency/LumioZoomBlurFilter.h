#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A blur towards a centre: nine taps along the line to the centre, further apart the further the pixel is; the
// centre itself stays sharp.
class LumioZoomBlurFilter : public LumioFilter {
public:
    void setBlurSize(double blurSize) { m_blurSize.set(blurSize); }
    double blurSize() const { return m_blurSize.value(); }
    // Given upright; the shader gets it mapped through the input's rotation.
    void setBlurCenter(Point center);
    Point blurCenter() const { return m_blurCenter; }
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;

protected:
    LumioZoomBlurFilter();

private:
    LumioUniform<double> m_blurSize{*this, "blurSize", 1.0};
    Point m_blurCenter;
    LumioUniform<Point> m_rotatedBlurCenter{*this, "blurCenter"};
};
