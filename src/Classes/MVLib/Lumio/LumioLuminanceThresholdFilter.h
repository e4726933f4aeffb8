#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"

// White where the luminance reaches the threshold, else black.
class LumioLuminanceThresholdFilter : public LumioFilter {
public:
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }

protected:
    LumioLuminanceThresholdFilter();

private:
    GLint m_thresholdUniform = -1;
    double m_threshold = {};
};
