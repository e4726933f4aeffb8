#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// Thins edges: reads a magnitude in red and a packed direction in green and blue (as
// LumioDirectionalSobelEdgeDetectionFilter writes them) and keeps a pixel that is at least both neighbours along its
// direction, faded in between the lower and the upper threshold.
class LumioDirectionalNonMaximumSuppressionFilter : public LumioFilter {
public:
    // A step set here stays: later framebuffers no longer set it.
    void setTexelWidth(double texelWidth);
    void setTexelHeight(double texelHeight);
    double texelWidth() const { return m_texelWidth.value(); }
    double texelHeight() const { return m_texelHeight.value(); }
    void setUpperThreshold(double threshold) { m_upperThreshold.set(threshold); }
    double upperThreshold() const { return m_upperThreshold.value(); }
    void setLowerThreshold(double threshold) { m_lowerThreshold.set(threshold); }
    double lowerThreshold() const { return m_lowerThreshold.value(); }

    void setupFilterForSize(Size filterFrameSize) override;

protected:
    LumioDirectionalNonMaximumSuppressionFilter();

private:
    bool m_hasOverriddenImageSizeFactor = false;
    LumioUniform<double> m_texelWidth{*this, "texelWidth"};
    LumioUniform<double> m_texelHeight{*this, "texelHeight"};
    LumioUniform<double> m_upperThreshold{*this, "upperThreshold", 0.5};
    LumioUniform<double> m_lowerThreshold{*this, "lowerThreshold", 0.1};
};
