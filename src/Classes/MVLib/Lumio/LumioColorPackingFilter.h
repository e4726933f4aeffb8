#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Packs the red intensities of four neighbouring pixels into the four channels of one pixel of a half-size
// output (upper left, upper right, lower left, lower right).
class LumioColorPackingFilter : public LumioFilter {
public:
    // The step comes from the input size, whatever the framebuffer's.
    void setupFilterForSize(Size filterFrameSize) override;
    void setUniformsForProgramAtIndex(unsigned programIndex) override;
    Size sizeOfFBO() override;
    Size outputFrameSize() const override;

protected:
    LumioColorPackingFilter();

private:
    GLint m_texelWidthUniform = -1;
    GLint m_texelHeightUniform = -1;
    GLfloat m_texelWidth = 0;
    GLfloat m_texelHeight = 0;
};
