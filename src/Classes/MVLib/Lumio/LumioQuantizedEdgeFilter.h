#pragma once
#include <string>

#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/LumioInputTexelStep.h"

// A one-pass kernel over the input's eight neighbours, one input texel apart ("texWidth", "texHeight"), whose
// shader declares a `threshold` (0.2) and `quantizationLevels` (10).
class LumioQuantizedEdgeFilter : public LumioFilter {
public:
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }
    void setQuantizationLevels(double quantizationLevels);
    double quantizationLevels() const { return m_quantizationLevels; }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    explicit LumioQuantizedEdgeFilter(const std::string& fragmentShader);

private:
    GLint m_thresholdUniform = -1;
    double m_threshold = 0;
    GLint m_quantizationLevelsUniform = -1;
    double m_quantizationLevels = 0;
    LumioInputTexelStep m_texelStep;
};
