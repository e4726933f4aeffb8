#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Pixellation inside a circle (round in pixels) around a centre; the picture untouched outside it.
class LumioPixellatePositionFilter : public LumioFilter {
public:
    // Raised to at least one texel of the input's width (1/2048 before any input has arrived).
    void setFractionalWidthOfAPixel(double fraction);
    double fractionalWidthOfAPixel() const { return m_fractionalWidthOfAPixel; }
    // Sent as given, whatever the input's rotation.
    void setCenter(Point center);
    Point center() const { return m_center; }
    void setRadius(double radius);
    double radius() const { return m_radius; }
    void setAspectRatio(double aspectRatio);
    double aspectRatio() const { return m_aspectRatio; }

    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioPixellatePositionFilter();

private:
    GLint m_fractionalWidthOfPixelUniform = -1;
    GLint m_pixelateCenterUniform = -1;
    GLint m_pixelateRadiusUniform = -1;
    GLint m_aspectRatioUniform = -1;
    double m_fractionalWidthOfAPixel = 0;
    Point m_center;
    double m_radius = 0;
    double m_aspectRatio = 0;
};
