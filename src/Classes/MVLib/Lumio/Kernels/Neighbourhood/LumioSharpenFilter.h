#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Unsharp-style sharpening from the four direct neighbours, one framebuffer texel apart.
class LumioSharpenFilter : public LumioFilter {
public:
    void setSharpness(double sharpness) { m_sharpness.set(sharpness); }
    double sharpness() const { return m_sharpness.value(); }

    void setupFilterForSize(Size filterFrameSize) override;

protected:
    LumioSharpenFilter();

private:
    LumioUniform<double> m_sharpness{*this, "sharpness", 0.0};
    // One framebuffer texel, kept in the uniform table so that filters sharing the program keep their own step.
    LumioUniform<GLfloat> m_imageWidthFactor{*this, "imageWidthFactor"};
    LumioUniform<GLfloat> m_imageHeightFactor{*this, "imageHeightFactor"};
};
