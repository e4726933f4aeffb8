#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioTwoInputCrossTextureSamplingFilter.h"

// Seamless cloning, approximated: each pass puts the overlay's detail (its colour less the mean of its four
// neighbours) on the mean of the base's four neighbours, mixed in by the overlay's alpha times the mix, and the
// next pass works on the result. The passes alternate between the output framebuffer and a scratch one,
// arranged so that the last pass writes the output: targets and read-back both get the final result.
class LumioPoissonBlendFilter : public LumioTwoInputCrossTextureSamplingFilter {
public:
    void setMix(double mix) { m_mix.set(mix); }
    double mix() const { return m_mix.value(); }
    // 0 and 1 both draw one pass.
    void setNumIterations(uint64_t iterations) { m_numIterations = iterations; }
    uint64_t numIterations() const { return m_numIterations; }

    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void destroyFilterFBO() override;

    ~LumioPoissonBlendFilter() override;

protected:
    LumioPoissonBlendFilter();

private:
    // One pass into the scratch framebuffer (made on first use, the output's size).
    void renderIntoScratch(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture);
    void destroyScratch();

    LumioUniform<double> m_mix{*this, "mixturePercent", 0.5};
    uint64_t m_numIterations = 0;
    GLFramebufferName m_scratchFramebuffer;
    GLTextureName m_scratchTexture;
    Size m_scratchSize;
};
