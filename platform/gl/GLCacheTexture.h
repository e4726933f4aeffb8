#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/foundation/Result.h"
#include "platform/gl/GLES2.h"
#include "platform/gl/GLName.h"
#include "platform/gl/GLTextureView.h"

class GLTextureCache;
class PixelBuffer;

// A GL texture bound to a pixel buffer by a GLTextureCache; it owns the texture, deleted with it on the cache's
// context. Its users borrow the texture through view().
class GLCacheTexture {
public:
    GLCacheTexture(const GLCacheTexture&) = delete;
    GLCacheTexture& operator=(const GLCacheTexture&) = delete;

    GLuint name() const { return m_texture.get(); }
    GLTextureView view() const { return GLTextureView(m_texture.get()); }
    GLenum target() const { return m_target; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Colour-renderable, so it can be drawn into and read back into its buffer.
    bool isRenderable() const { return m_format == GL_BGRA_EXT; }

private:
    friend class GLTextureCache;
    friend class PixelBuffer;
    GLCacheTexture(std::shared_ptr<GLTextureCache> cache, GLTextureName texture, GLenum target, int width, int height,
                   GLenum format);
    Result<void> readPixelsInto(PixelBuffer& buffer);
    // RGBA and BGRA pixels into each other, in place.
    static void swapRedAndBlue(uint8_t* pixels, size_t count);

    std::shared_ptr<GLTextureCache> m_cache;
    GLTextureName m_texture;
    GLenum m_target;
    int m_width;
    int m_height;
    GLenum m_format;
};
