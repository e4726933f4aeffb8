#pragma once
#include "src/Classes/MVLib/Lumio/LumioSobelEdgeDetectionFilter.h"

// White where the Sobel magnitude of the luminance reaches the threshold, black elsewhere.
class LumioThresholdEdgeDetectionFilter : public LumioSobelEdgeDetectionFilter {
public:
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }

protected:
    LumioThresholdEdgeDetectionFilter();
    // Another second pass; it declares "threshold".
    explicit LumioThresholdEdgeDetectionFilter(const std::string& fragmentShader);

private:
    GLint m_thresholdUniform = -1;
    double m_threshold = 0;
};
