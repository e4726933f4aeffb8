#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Blocks of one colour: every pixel takes the colour at the centre of its cell, a cell being a fraction of the
// picture's width wide and as high as the aspect ratio makes it square.
class LumioPixellateFilter : public LumioFilter {
public:
    // Raised to at least one texel of the input's width (1/2048 before any input has arrived).
    void setFractionalWidthOfAPixel(double fraction);
    double fractionalWidthOfAPixel() const { return m_fractionalWidthOfAPixel.value(); }
    // Height over width of the input; the next change of input size sets it again.
    void setAspectRatio(double aspectRatio) { m_aspectRatio.set(aspectRatio); }
    double aspectRatio() const { return m_aspectRatio.value(); }

    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioPixellateFilter();
    // Another cell shader; it reads the uniforms "fractionalWidthOfPixel" and "aspectRatio".
    explicit LumioPixellateFilter(const std::string& fragmentShader);

private:
    LumioUniform<double> m_fractionalWidthOfAPixel{*this, "fractionalWidthOfPixel"};
    LumioUniform<double> m_aspectRatio{*this, "aspectRatio"};
};
