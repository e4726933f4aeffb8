/*
 * Renders an input texture through one fragment shader into a fixed-size offscreen texture. The
 * constructor compiles the program in the shared processing context and looks up its attribute and
 * sampler locations. The first draw creates the framebuffer and its RGBA texture at m_size, and
 * later draws reuse them.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioOffscreenDrawing.h"

#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/GLProgram.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/Core/LumioVertexArrayDraw.h"

LumioOffscreenDrawing::LumioOffscreenDrawing(Size size, const std::string& fragmentShader, const char* sourceFile)
    : m_size(size)
{
    m_program = LumioOpenGLESContext::sharedImageProcessingOpenGLESContext().setUpProgram(
        kLumioVertexShaderString, fragmentShader, {}, sourceFile, __LINE__);
    m_positionAttribute = m_program->attributeIndex("position");
    m_textureCoordinateAttribute = m_program->attributeIndex("inputTextureCoordinate");
    m_inputTextureUniform = m_program->uniformIndex("inputImageTexture");
}

// The body runs before the members are destroyed, so the processing context is current when they
// go. The framebuffer and texture are only ever created together.
LumioOffscreenDrawing::~LumioOffscreenDrawing()
{
    // The framebuffer and its texture go with the members, in the processing context.
    if (m_framebuffer)
        LumioOpenGLESContext::useImageProcessingContext();
}

void LumioOffscreenDrawing::draw(GLuint inputTexture)
{
    LumioOpenGLESContext::setActiveShaderProgram(m_program);
    // Created lazily on the first draw, so m_size must be final by then.
    if (!m_framebuffer) {
        glActiveTexture(GL_TEXTURE1);
        m_framebuffer = GLFramebufferName::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
        m_texture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, m_texture.get());
        // Allocates storage without data; the GLsizei casts truncate the size to whole pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(m_size.width), GLsizei(m_size.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture.get(), 0);
        ZASSERT(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE, "Incomplete filter FBO");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.get());
    glViewport(0, 0, GLsizei(m_size.width), GLsizei(m_size.height));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The input is bound to unit 4 and the sampler uniform is set to 4 to match; changing one
    // without the other samples the wrong texture.
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glUniform1i(m_inputTextureUniform, 4);
    lumioDrawFullQuad(m_positionAttribute, m_textureCoordinateAttribute);
    // Blocks until the GPU has finished, so the output texture is complete when draw returns.
    glFinish();
}
