#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassFilter.h"

// A two-pass filter whose first pass samples along the image's height and whose second samples along its width,
// with the step ("texelWidthOffset", "texelHeightOffset" in each pass's program) made from a texel spacing. Both
// spacings start at 0, which samples the centre only; the blurs set them from their blur size. Base of the blurs
// and the morphology filters.
class LumioTwoPassTextureSamplingFilter : public LumioTwoPassFilter {
public:
    void setupFilterForSize(Size filterFrameSize) override;
    void setUniformsForProgramAtIndex(unsigned programIndex) override;

    void setVerticalTexelSpacing(double spacing);
    void setHorizontalTexelSpacing(double spacing);
    double verticalTexelSpacing() const { return m_verticalTexelSpacing; }
    double horizontalTexelSpacing() const { return m_horizontalTexelSpacing; }

protected:
    LumioTwoPassTextureSamplingFilter(const std::string& firstStageVertexShader,
                                      const std::string& firstStageFragmentShader,
                                      const std::string& secondStageVertexShader,
                                      const std::string& secondStageFragmentShader);

    GLint m_verticalPassTexelWidthOffsetUniform = -1;
    GLint m_verticalPassTexelHeightOffsetUniform = -1;
    GLint m_horizontalPassTexelWidthOffsetUniform = -1;
    GLint m_horizontalPassTexelHeightOffsetUniform = -1;
    GLfloat m_verticalPassTexelWidthOffset = 0;
    GLfloat m_verticalPassTexelHeightOffset = 0;
    GLfloat m_horizontalPassTexelWidthOffset = 0;
    GLfloat m_horizontalPassTexelHeightOffset = 0;
    double m_verticalTexelSpacing = 0;
    double m_horizontalTexelSpacing = 0;
};
