#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// Thins edges: reads a magnitude in red and a packed direction in green and blue (as
// LumioDirectionalSobelEdgeDetectionFilter writes them) and keeps a pixel that is at least both neighbours along its
// direction, faded in between the lower and the upper threshold.
class LumioDirectionalNonMaximumSuppressionFilter : public LumioFilter {
public:
    // A step set here stays: later framebuffers no longer set it.
    void setTexelWidth(double texelWidth);
    void setTexelHeight(double texelHeight);
    double texelWidth() const { return m_texelWidth; }
    double texelHeight() const { return m_texelHeight; }
    void setUpperThreshold(double threshold);
    double upperThreshold() const { return m_upperThreshold; }
    void setLowerThreshold(double threshold);
    double lowerThreshold() const { return m_lowerThreshold; }

    void setupFilterForSize(Size filterFrameSize) override;

protected:
    LumioDirectionalNonMaximumSuppressionFilter();

private:
    GLint m_texelWidthUniform = -1;
    GLint m_texelHeightUniform = -1;
    GLint m_upperThresholdUniform = -1;
    GLint m_lowerThresholdUniform = -1;
    bool m_hasOverriddenImageSizeFactor = false;
    double m_texelWidth = 0;
    double m_texelHeight = 0;
    double m_upperThreshold = 0;
    double m_lowerThreshold = 0;
};
