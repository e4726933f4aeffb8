#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/Result.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"

class GLCacheTexture;
class PixelBuffer;

// Binds pixel buffers as GL textures, as the platform's Core Video texture caches: making a texture uploads the
// buffer's plane; locking the buffer later reads the texture back into it when the texture is colour-renderable
// (BGRA), so a framebuffer drawn into the texture ends up in the buffer.
class GLTextureCache : public std::enable_shared_from_this<GLTextureCache> {
public:
    // Without an executor, every call is made with the context already current on the calling thread.
    static Result<std::shared_ptr<GLTextureCache>> create(std::shared_ptr<GLContext> context, GLExecutor executor = {});

    // `format` GL_BGRA_EXT for BGRA buffers (internal format GL_RGBA or GL_BGRA_EXT), GL_LUMINANCE or
    // GL_LUMINANCE_ALPHA for the planes of a bi-planar buffer. Filters are linear, wrapping clamps to the edge.
    Result<std::shared_ptr<GLCacheTexture>> createTextureFromImage(const std::shared_ptr<PixelBuffer>& buffer,
                                                                   GLenum target, GLint internalFormat, int width,
                                                                   int height, GLenum format, GLenum type,
                                                                   size_t planeIndex);

    const std::shared_ptr<GLContext>& context() const { return m_context; }

private:
    GLTextureCache(std::shared_ptr<GLContext> context, GLExecutor executor);
    friend class GLCacheTexture;
    void run(const std::function<void()>& work);
    GLuint readFramebuffer();   // on the context

    std::shared_ptr<GLContext> m_context;
    GLExecutor m_executor;
    GLFramebufferName m_readFramebuffer;   // touched only where the context is current
};
