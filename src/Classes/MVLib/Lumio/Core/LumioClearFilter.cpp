/*
 * Copies its input in one of three ways, chosen per frame. If passing is enabled and the input is
 * unrotated, the input texture itself goes to the targets and nothing is drawn. If a draw maps
 * texels one to one, GL copies the pixels from a temporary framebuffer. Otherwise the base class
 * draws with the passthrough shader.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"

#include "platform/gl/GLName.h"

LumioClearFilter::LumioClearFilter() : LumioFilter(kLumioPassthroughFragmentShaderString) {}

bool LumioClearFilter::canPassFrame() { return m_passesFrames && m_inputRotation == LumioNoRotation; }

void LumioClearFilter::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    if (!canPassFrame()) {
        LumioFilter::newFrameReadyAtTime(frameTime, textureIndex);
        return;
    }
    // Even without a draw, the retain count is set to the number of targets, as the base draw path
    // does.
    m_outputTextureRetainCount = m_targets.size();
    passFrameAtTime(frameTime);
}

void LumioClearFilter::renderToTextureWithVertices(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                   GLuint sourceTexture)
{
    // Unturned and texel for pixel, the copy is GL's own, without a shader pass.
    if (!m_preventRendering && m_inputRotation == LumioNoRotation
        && drawsTexelsOneToOne(vertices, textureCoordinates, LumioNoRotation, m_inputTextureSize,
                               m_inputSizeIsTextureSize)
        && copyTexture(sourceTexture))
        return;
    // This path is reached when rendering is prevented, when there is a rotation or scaling, or
    // when the source could not be read as a framebuffer.
    LumioFilter::renderToTextureWithVertices(vertices, textureCoordinates, sourceTexture);
}

bool LumioClearFilter::copyTexture(GLuint sourceTexture)
{
    setFilterFBO();
    const Size size = sizeOfFBO();
    const auto source = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, source.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sourceTexture, 0);
    // A source that cannot form a complete framebuffer makes this return false, and the caller
    // falls back to the shader draw.
    const bool readable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (readable) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_outputTexture.name());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(size.width), GLsizei(size.height));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The source is detached and the filter's framebuffer rebound, so the copy leaves GL bound the
    // same way the shader path does.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_filterFramebuffer.get());
    return readable;
}
