#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A blur along one direction: nine taps along the angle (degrees, 0 along the width), blurSize texels apart.
class LumioMotionBlurFilter : public LumioFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }
    void setBlurAngle(double blurAngle);
    double blurAngle() const { return m_blurAngle; }

    void setInputSize(Size newSize, int textureIndex) override;
    void setInputRotation(LumioRotationMode rotation, int textureIndex) override;

protected:
    LumioMotionBlurFilter();

private:
    void recalculateTexelOffsets();

    double m_blurSize = 2.5;
    double m_blurAngle = 0;
    LumioUniform<Point> m_directionalTexelStep{*this, "directionalTexelStep"};
};
