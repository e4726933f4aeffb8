#pragma once
#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"

// A filter that draws twice: its first program draws the input (rotated) into an intermediate framebuffer, its
// second program draws that into a second framebuffer whose texture is the filter's output. Each program keeps
// its own uniform values: a setter given the second program stores into the second table. The first pass always
// draws into a plain texture; the second into a pixel buffer once prepared for image capture. Base of the
// separable kernels.
class LumioTwoPassFilter : public LumioFilter {
public:
    ~LumioTwoPassFilter() override;

    GLuint textureForOutput() const override { return m_secondFilterOutputTexture.name(); }

    void renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                     GLuint sourceTexture) override;
    void setFilterFBO() override;
    void setOutputFBO() override;
    void createFilterFBOofSize(Size currentFBOSize) override;
    void destroyFilterFBO() override;
    void recreateFilterFBO() override;
    void deleteOutputTexture() override;
    void prepareForImageCapture() override;
    // The input is released at the end of drawing instead.
    void releaseInputTexturesIfNeeded() override {}
    void setAndExecuteUniformStateCallbackAtIndex(GLint uniform, const std::shared_ptr<GLProgram>& program,
                                                  std::function<void()> callback) override;
    void setUniformsForProgramAtIndex(unsigned programIndex) override;

    void setSecondFilterFBO();
    void createSecondFilterFBOofSize(Size currentFBOSize);

    const std::shared_ptr<GLProgram>& secondFilterProgram() const { return m_secondFilterProgram; }
    GLuint secondFilterFramebuffer() const { return m_secondFilterFramebuffer.get(); }

protected:
    LumioTwoPassFilter(const std::string& firstStageVertexShader, const std::string& firstStageFragmentShader,
                       const std::string& secondStageVertexShader, const std::string& secondStageFragmentShader);
    LumioTwoPassFilter(const std::string& firstStageFragmentShader, const std::string& secondStageFragmentShader);

    GLTexture m_secondFilterOutputTexture;   // owned, or borrowed from the pixel buffer once prepared for capture
    std::shared_ptr<GLProgram> m_secondFilterProgram;
    GLint m_secondFilterPositionAttribute = 0;
    GLint m_secondFilterTextureCoordinateAttribute = 1;
    GLint m_secondFilterInputTextureUniform = -1;
    GLint m_secondFilterInputTextureUniform2 = -1;
    GLFramebufferName m_secondFilterFramebuffer;
    std::map<GLint, std::function<void()>> m_secondProgramUniformStateRestorationBlocks;

    // As readsAtTexelCentres, for the second pass, which reads the first's texture at its own size.
    virtual bool secondPassReadsAtTexelCentres() const { return false; }

private:
    // The first pass's framebuffer, on a plain texture whatever the preparation.
    void createFirstFilterFBO(Size size);
};
