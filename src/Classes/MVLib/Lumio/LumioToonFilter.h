#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/LumioInputTexelStep.h"

// Cartoon look: colours posterised, black where the Sobel magnitude of the red channel reaches the threshold.
class LumioToonFilter : public LumioFilter {
public:
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }
    void setQuantizationLevels(double quantizationLevels);
    double quantizationLevels() const { return m_quantizationLevels; }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    LumioToonFilter();

private:
    GLint m_thresholdUniform = -1;
    double m_threshold = {};
    GLint m_quantizationLevelsUniform = -1;
    double m_quantizationLevels = {};
    LumioInputTexelStep m_texelStep;
};
