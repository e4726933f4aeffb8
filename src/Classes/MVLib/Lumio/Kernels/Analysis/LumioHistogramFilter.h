#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "src/Classes/MVLib/Lumio/Kernels/Analysis/LumioHistogramType.h"

// Counts the input's values into a 256 x 3 output: every downsamplingFactor-th pixel adds 1/256 to the bin of its
// value (column v for byte value v) in the middle row, per channel of the type, saturating at 1. Place it after a
// filter or a picture; it reads its input back to the CPU each frame.
class LumioHistogramFilter : public LumioFilter {
public:
    LumioHistogramType histogramType() const { return m_histogramType; }
    uint64_t downsamplingFactor() const { return m_downsamplingFactor; }
    // 0 counts as 1.
    void setDownsamplingFactor(uint64_t factor);

    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void setInputSize(Size size, int textureIndex) override;
    void setInputRotation(LumioRotationMode, int) override {}
    Size sizeOfFBO() override { return kOutputSize; }
    Size outputFrameSize() const override { return kOutputSize; }

    static constexpr Size kOutputSize{256, 3};

protected:
    // The registry's plain `init` makes the RGB histogram.
    explicit LumioHistogramFilter(LumioHistogramType type = LumioHistogramRGB);

private:
    void drawPoints(const std::shared_ptr<GLProgram>& program, size_t points);

    LumioHistogramType m_histogramType;
    std::vector<uint8_t> m_vertexSamplingCoordinates;   // one read-back frame; processing queue
    std::shared_ptr<GLProgram> m_secondFilterProgram;
    std::shared_ptr<GLProgram> m_thirdFilterProgram;
    uint64_t m_downsamplingFactor = 16;   // processing queue
};
