#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Pixellation inside a circle (round in pixels) around a centre; the picture untouched outside it.
class LumioPixellatePositionFilter : public LumioFilter {
public:
    // Raised to at least one texel of the input's width (1/2048 before any input has arrived).
    void setFractionalWidthOfAPixel(double fraction);
    double fractionalWidthOfAPixel() const { return m_fractionalWidthOfAPixel.value(); }
    // Sent as given, whatever the input's rotation.
    void setCenter(Point center) { m_center.set(center); }
    Point center() const { return m_center.value(); }
    void setRadius(double radius) { m_radius.set(radius); }
    double radius() const { return m_radius.value(); }
    void setAspectRatio(double aspectRatio) { m_aspectRatio.set(aspectRatio); }
    double aspectRatio() const { return m_aspectRatio.value(); }

    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioPixellatePositionFilter();

private:
    LumioUniform<double> m_fractionalWidthOfAPixel{*this, "fractionalWidthOfPixel"};
    LumioUniform<Point> m_center{*this, "pixelateCenter", {0.5, 0.5}};
    LumioUniform<double> m_radius{*this, "pixelateRadius", 0.25};
    LumioUniform<double> m_aspectRatio{*this, "aspectRatio", 1.0};
};
