/*
 * Reads a cache texture's pixels back into its pixel buffer as BGRA, on the texture cache's GL
 * context. It attaches the texture to the cache's read framebuffer and reads it with glReadPixels.
 * The framebuffer binding found on entry is restored afterwards, so the caller's binding is left
 * as it was.
 */
#include "platform/gl/GLCacheTexture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/gl/PixelBuffer.h"

void GLCacheTexture::swapRedAndBlue(uint8_t* pixels, size_t count)
{
    // Bytes 0 and 2 of each 4-byte pixel trade places; green and alpha stay where they are.
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

GLCacheTexture::GLCacheTexture(std::shared_ptr<GLTextureCache> cache, GLTextureName texture, GLenum target, int width,
                               int height, GLenum format)
    : m_cache(std::move(cache)),
      m_texture(std::move(texture)),
      m_target(target),
      m_width(width),
      m_height(height),
      m_format(format)
{
}

Result<void> GLCacheTexture::readPixelsInto(PixelBuffer& buffer)
{
    GLenum status = 0;
    bool ran = false;
    // If the cache does not run the closure, ran stays false and that failure is returned before
    // status is looked at.
    m_cache->run([&] {
        ran = true;
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, m_cache->readFramebuffer());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_target, m_texture.get(), 0);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            const bool readBGRA = m_cache->context()->supportsExtension("GL_EXT_read_format_bgra");
            const size_t rowBytes = size_t(m_width) * 4;
            const size_t stride = buffer.bytesPerRowOfPlane(0);
            uint8_t* base = buffer.baseAddressOfPlane(0);
            std::vector<uint8_t> rows;
            uint8_t* destination = base;
            // When the buffer's rows are padded, GL first writes into a packed scratch copy.
            // Example: width 100 with stride 512 reads 400-byte rows, then copies each row into a
            // 512-byte slot.
            if (stride != rowBytes) {
                rows.resize(rowBytes * size_t(m_height));
                destination = rows.data();
            }
            // Rows of 4-byte pixels are always a multiple of 4 bytes, so this alignment adds no
            // padding between rows.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, m_width, m_height, readBGRA ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, destination);
            // Without the BGRA read extension the pixels arrive as RGBA and are turned into BGRA
            // in place.
            if (!readBGRA)
                swapRedAndBlue(destination, size_t(m_width) * size_t(m_height));
            if (destination != base) {
                for (int y = 0; y < m_height; ++y)
                    std::memcpy(base + size_t(y) * stride, rows.data() + size_t(y) * rowBytes, rowBytes);
            }
        }
        // The texture is detached so the shared read framebuffer does not keep it attached after
        // this read.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_target, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    });
    if (!ran)
        return makeError("GL context not current for the texture read-back", -6660);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        return makeError("texture cannot be read back", int(status));
    // The buffer is marked only after a complete read.
    buffer.markSynchronised();
    return {};
}
