#pragma once
#include "src/Classes/MVLib/Lumio/Core/Lumio3x3TextureSamplingFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// White where the red channel is a local maximum (as LumioNonMaximumSuppressionFilter judges it) at or above the
// threshold, black elsewhere. The last stage of the corner and line detectors.
class LumioThresholdedNonMaximumSuppressionFilter : public Lumio3x3TextureSamplingFilter {
public:
    void setThreshold(double threshold) { m_threshold.set(threshold); }
    double threshold() const { return m_threshold.value(); }

protected:
    LumioThresholdedNonMaximumSuppressionFilter();

private:
    LumioUniform<double> m_threshold{*this, "threshold", 0.9};
};
