/*
 * Feeds an existing GL texture into the filter graph as a source. The constructor runs on the
 * processing queue in the shared context and either names the caller's texture or copies its
 * pixels into a new texture. processTextureWithFrameTime later hands the stored size and a frame
 * time to each target, asynchronously.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioTextureInput.h"

#include "platform/gl/GLName.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

LumioTextureInput::LumioTextureInput(GLuint texture, Size size, bool duplicate) : m_textureSize(size)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        // Drops any output texture the source already holds before it takes the borrowed or copied
        // one.
        LumioOutput::deleteOutputTexture();
        if (!duplicate) {
            m_outputTexture = GLTextureView(texture);
            return;
        }
        // The copy is read through a framebuffer on the given texture.
        const auto framebuffer = GLFramebufferName::generate();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glActiveTexture(GL_TEXTURE0);
        m_outputTexture = createLinearClampedTexture();
        glBindTexture(GL_TEXTURE_2D, m_outputTexture.name());
        // Copies from the origin of the bound framebuffer, which is the given texture; a size of
        // 640x480 copies the lower-left 640x480 texels as RGBA.
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, GLsizei(size.width), GLsizei(size.height), 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    });
}

void LumioTextureInput::processTextureWithFrameTime(const MediaTime& frameTime)
{
    // The strong reference keeps the source alive until the queued block has run.
    auto self = shared_from_this();
    runAsynchronouslyOnVideoProcessingQueue([this, self, frameTime] {
        for (size_t i = 0; i < m_targets.size(); ++i) {
            m_targets[i]->setInputSize(m_textureSize, m_targetTextureIndices[i]);
            m_targets[i]->newFrameReadyAtTime(frameTime, m_targetTextureIndices[i]);
        }
    });
}
