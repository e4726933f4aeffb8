/*
 * Renders one input texture through a fragment shader into an offscreen RGBA texture of a size
 * fixed at construction. The constructor builds the program in the shared image-processing
 * context. The first draw makes the framebuffer and its texture, and later draws reuse them. The
 * destructor frees both, but only if a draw has made them.
 */
#include "src/Classes/MVLib/Lumio/LumioOffscreenDrawing.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/LumioVertexArrayDraw.h"

LumioOffscreenDrawing::LumioOffscreenDrawing(Size size, const std::string& fragmentShader, const char* sourceFile)
    : m_size(size)
{
    m_program = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
        kLumioVertexShaderString, fragmentShader, {}, sourceFile, __LINE__);
    m_positionAttribute = m_program->attributeIndex("position");
    m_textureCoordinateAttribute = m_program->attributeIndex("inputTextureCoordinate");
    m_inputTextureUniform = m_program->uniformIndex("inputImageTexture");
}

LumioOffscreenDrawing::~LumioOffscreenDrawing()
{
    if (!m_framebuffer)
        return;
    // The names belong to the shared context, so that context is made current before they are
    // deleted.
    LumioOpenGLESContext::useImageProcessingContext();
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteTextures(1, &m_texture);
}

void LumioOffscreenDrawing::draw(GLuint inputTexture)
{
    LumioOpenGLESContext::setActiveShaderProgram(m_program);
    // Made once, at the constructor's size; the texture is never reallocated afterwards.
    if (!m_framebuffer) {
        glActiveTexture(GL_TEXTURE1);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        m_texture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, m_texture);
        // No data is uploaded here; the draw below fills the texture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_size.width), GLsizei(m_size.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        ZASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "Incomplete filter FBO");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, GLsizei(m_size.width), GLsizei(m_size.height));
    // Cleared to opaque black on every draw, so nothing from an earlier draw remains.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The input goes on texture unit 4, and the sampler uniform is pointed at that unit.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glUniform1i(m_inputTextureUniform, 4);
    lumioDrawFullQuad(m_positionAttribute, m_textureCoordinateAttribute);
    // Blocks until the GPU has finished, so the result is complete when draw returns; the
    // framebuffer stays bound afterwards.
    glFinish();
}
