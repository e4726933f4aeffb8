#pragma once
#include "src/Classes/MVLib/Lumio/Lumio3x3TextureSamplingFilter.h"

// White where the red channel is a local maximum (as LumioNonMaximumSuppressionFilter judges it) at or above the
// threshold, black elsewhere. The last stage of the corner and line detectors.
class LumioThresholdedNonMaximumSuppressionFilter : public Lumio3x3TextureSamplingFilter {
public:
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }

protected:
    LumioThresholdedNonMaximumSuppressionFilter();

private:
    GLint m_thresholdUniform = -1;
    double m_threshold = 0;
};
