/*
 * Declares a sharpen kernel that keeps the sharpness and two image-size factors beside their
 * uniform locations. The locations start at -1, a location that glUniform calls silently ignore.
 */
#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Unsharp-style sharpening from the four direct neighbours, one framebuffer texel apart.
class LumioSharpenFilter : public LumioFilter {
public:
    void setSharpness(double sharpness);
    double sharpness() const { return m_sharpness; }

    void setupFilterForSize(Size filterFrameSize) override;
    void setUniformsForProgramAtIndex(unsigned programIndex) override;

protected:
    LumioSharpenFilter();

private:
    GLint m_sharpnessUniform = -1;
    GLint m_imageWidthFactorUniform = -1;
    GLint m_imageHeightFactorUniform = -1;
    double m_sharpness = 0;
    GLfloat m_imageWidthFactor = 0;
    GLfloat m_imageHeightFactor = 0;
};
