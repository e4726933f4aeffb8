#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/Core/LumioInputTexelStep.h"
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A one-pass kernel over the input's eight neighbours, one input texel apart ("texWidth", "texHeight"), whose
// shader declares a `threshold` (0.2) and `quantizationLevels` (10).
class LumioQuantizedEdgeFilter : public LumioFilter {
public:
    void setThreshold(double threshold) { m_threshold.set(threshold); }
    double threshold() const { return m_threshold.value(); }
    void setQuantizationLevels(double quantizationLevels) { m_quantizationLevels.set(quantizationLevels); }
    double quantizationLevels() const { return m_quantizationLevels.value(); }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    explicit LumioQuantizedEdgeFilter(const std::string& fragmentShader);

private:
    LumioUniform<double> m_threshold{*this, "threshold", 0.2};
    LumioUniform<double> m_quantizationLevels{*this, "quantizationLevels", 10.0};
    LumioInputTexelStep m_texelStep{*this};
};
