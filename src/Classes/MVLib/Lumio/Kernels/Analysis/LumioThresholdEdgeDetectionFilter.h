#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioSobelEdgeDetectionFilter.h"

// White where the Sobel magnitude of the luminance reaches the threshold, black elsewhere.
class LumioThresholdEdgeDetectionFilter : public LumioSobelEdgeDetectionFilter {
public:
    void setThreshold(double threshold) { m_threshold.set(threshold); }
    double threshold() const { return m_threshold.value(); }

protected:
    LumioThresholdEdgeDetectionFilter();
    // Another second pass; it declares "threshold".
    explicit LumioThresholdEdgeDetectionFilter(const std::string& fragmentShader);

private:
    LumioUniform<double> m_threshold{*this, "threshold", 0.9, m_secondFilterProgram};
};
