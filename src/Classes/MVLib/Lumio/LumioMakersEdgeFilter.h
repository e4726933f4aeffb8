#pragma once
#include "src/Classes/MVLib/Lumio/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/LumioInputTexelStep.h"

// The makers' edge kernels: the Sobel magnitude E of the red channel over the eight input neighbours, turned into
// a colour by each kernel's own last line. `threshold` and `quantizationLevels` reach uniforms the shaders declare
// but never read; they are kept because callers set them.
class LumioMakersEdgeFilter : public LumioFilter {
public:
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }
    void setQuantizationLevels(double quantizationLevels);
    double quantizationLevels() const { return m_quantizationLevels; }
    void setInputSize(Size newSize, int textureIndex) override;

protected:
    // `output` is a GLSL expression of `edge` (the magnitude) and `colour` (the pixel's colour).
    explicit LumioMakersEdgeFilter(const std::string& output);

private:
    GLint m_thresholdUniform = -1;
    double m_threshold = 0;
    GLint m_quantizationLevelsUniform = -1;
    double m_quantizationLevels = 0;
    LumioInputTexelStep m_texelStep;
};
