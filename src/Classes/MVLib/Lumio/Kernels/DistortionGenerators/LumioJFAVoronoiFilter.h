#pragma once
#include <cstdint>

#include "src/Classes/MVLib/Lumio/Core/LumioUniform.h"

// A Voronoi diagram by jump flooding: from a square, power-of-two seed texture (a seed pixel has alpha 1 and
// encodes its own position in red, green and blue) each pixel ends holding the encoded position of its nearest
// seed. The passes ping-pong between two framebuffers with halving steps; the targets get the texture the last
// pass wrote, whether the pass count is odd or even.
class LumioJFAVoronoiFilter : public LumioFilter {
public:
    ~LumioJFAVoronoiFilter() override;

    // Logs and keeps the size when it is not square or not a power of two; the uniform is set only for a valid one.
    void setSizeInPixels(Size size);
    Size sizeInPixels() const { return m_sizeInPixels; }
    uint64_t numPasses() const { return m_numPasses; }

    GLuint textureForOutput() const override;
    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void createFilterFBOofSize(Size currentFBOSize) override;
    void destroyFilterFBO() override;
    void setOutputFBO() override;

protected:
    LumioJFAVoronoiFilter();

private:
    // Whether the last pass drew into the second framebuffer (an odd pass count).
    bool lastPassWroteSecond() const { return m_numPasses % 2 == 1; }

    // The program is shared with every other Voronoi filter and keeps the size the last of them set: this one
    // draws with its own. With no seed size yet every seed lies infinitely far, and the picture passes as it is.
    LumioUniform<Size> m_size{*this, "size"};
    LumioUniform<GLfloat> m_sampleStep{*this, "sampleStep"};   // set for each pass
    GLTexture m_secondFilterOutputTexture;
    GLFramebufferName m_secondFilterFramebuffer;
    uint64_t m_numPasses = 0;
    Size m_sizeInPixels;
};
