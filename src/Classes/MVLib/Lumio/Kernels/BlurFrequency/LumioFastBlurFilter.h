#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioTwoPassTextureSamplingFilter.h"

// A five-tap separable blur (linear sampling between texels), repeated `blurPasses` times on its own result.
// The blur size is the distance between taps in texels, written into both texel spacings of the base.
class LumioFastBlurFilter : public LumioTwoPassTextureSamplingFilter {
public:
    void setBlurSize(double blurSize);
    double blurSize() const { return m_blurSize; }
    // 0 and 1 both draw the pair of passes once.
    void setBlurPasses(uint64_t passes) { m_blurPasses = passes; }
    uint64_t blurPasses() const { return m_blurPasses; }

    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;

protected:
    LumioFastBlurFilter();
    explicit LumioFastBlurFilter(const std::string& fragmentShader);

private:
    double m_blurSize = 0;
    uint64_t m_blurPasses = 0;
};
