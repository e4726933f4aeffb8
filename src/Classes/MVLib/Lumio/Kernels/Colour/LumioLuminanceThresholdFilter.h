#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// White where the luminance reaches the threshold, else black.
class LumioLuminanceThresholdFilter : public LumioFilter {
public:
    void setThreshold(double threshold) { m_threshold.set(threshold); }
    double threshold() const { return m_threshold.value(); }

protected:
    LumioLuminanceThresholdFilter();

private:
    LumioUniform<double> m_threshold{*this, "threshold", 0.5};
};
