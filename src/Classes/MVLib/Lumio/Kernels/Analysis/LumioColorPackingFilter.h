#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Packs the red intensities of four neighbouring pixels into the four channels of one pixel of a half-size
// output (upper left, upper right, lower left, lower right).
class LumioColorPackingFilter : public LumioFilter {
public:
    // The step comes from the input size, whatever the framebuffer's.
    void setupFilterForSize(Size filterFrameSize) override;
    Size sizeOfFBO() override;
    Size outputFrameSize() const override;

protected:
    LumioColorPackingFilter();

private:
    LumioUniform<GLfloat> m_texelWidth{*this, "texelWidth"};
    LumioUniform<GLfloat> m_texelHeight{*this, "texelHeight"};
};
