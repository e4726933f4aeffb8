#include "platform/gl/GLTextureCache.h"

#include <cstring>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/gl/GLCacheTexture.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLTexture.h"
#include "platform/gl/PixelBuffer.h"

namespace {

void swapRedAndBlue(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

size_t bytesPerPixel(GLenum format)
{
    switch (format) {
    case GL_LUMINANCE:
    case GL_ALPHA: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    default: return 4;
    }
}

}

GLTextureCache::GLTextureCache(std::shared_ptr<GLContext> context, GLExecutor executor)
    : m_context(std::move(context)), m_executor(std::move(executor))
{
}

Result<std::shared_ptr<GLTextureCache>> GLTextureCache::create(std::shared_ptr<GLContext> context, GLExecutor executor)
{
    if (!context)
        return makeError("texture cache without a GL context", -6660);
    return std::shared_ptr<GLTextureCache>(new GLTextureCache(std::move(context), std::move(executor)));
}

void GLTextureCache::run(const std::function<void()>& work)
{
    if (m_executor) {
        m_executor(work);
        return;
    }
    if (!m_context->isCurrent()) {
        zlog::error("GL texture cache used where its context is not current");
        return;
    }
    work();
}

GLuint GLTextureCache::readFramebuffer()
{
    if (!m_readFramebuffer)
        m_readFramebuffer = GLFramebufferName::generate();
    return m_readFramebuffer.get();
}

Result<std::shared_ptr<GLCacheTexture>>
GLTextureCache::createTextureFromImage(const std::shared_ptr<PixelBuffer>& buffer, GLenum target, GLint internalFormat,
                                       int width, int height, GLenum format, GLenum type, size_t planeIndex)
{
    if (!buffer || planeIndex >= buffer->planeCount())
        return makeError("no such pixel buffer plane", -6661);
    if (width <= 0 || height <= 0 || width > buffer->widthOfPlane(planeIndex)
        || height > buffer->heightOfPlane(planeIndex))
        return makeError("texture larger than its pixel buffer plane", -6661);
    if (type != GL_UNSIGNED_BYTE || bytesPerPixel(format) * size_t(width) > buffer->bytesPerRowOfPlane(planeIndex))
        return makeError("texture format does not match its pixel buffer", -6683);

    GLTextureName texture;
    GLenum error = GL_NO_ERROR;
    bool ran = false;
    run([&] {
        ran = true;
        const bool bgra = format == GL_BGRA_EXT;
        const bool nativeBGRA = m_context->supportsExtension("GL_EXT_texture_format_BGRA8888");
        // The BGRA extension wants the same internal format and format; without it, swizzle to RGBA.
        GLint storedInternal = bgra ? (nativeBGRA ? GL_BGRA_EXT : GL_RGBA) : internalFormat;
        GLenum uploadFormat = bgra && !nativeBGRA ? GL_RGBA : format;

        std::vector<uint8_t> rows;
        const uint8_t* pixels = nullptr;
        if (buffer->hasCPUWrites()) {
            const size_t rowBytes = bytesPerPixel(format) * size_t(width);
            const size_t stride = buffer->bytesPerRowOfPlane(planeIndex);
            const uint8_t* source = buffer->baseAddressOfPlane(planeIndex);
            if (stride == rowBytes && uploadFormat == format) {
                pixels = source;
            } else {
                rows.resize(rowBytes * size_t(height));
                for (int y = 0; y < height; ++y)
                    std::memcpy(rows.data() + size_t(y) * rowBytes, source + size_t(y) * stride, rowBytes);
                if (uploadFormat != format)
                    swapRedAndBlue(rows.data(), size_t(width) * size_t(height));
                pixels = rows.data();
            }
        }

        texture = createLinearClampedTexture();
        glBindTexture(target, texture.get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(target, 0, storedInternal, width, height, 0, uploadFormat, type, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(target, 0);
        error = glGetError();
        if (error != GL_NO_ERROR)
            texture.reset();
    });
    if (!ran)
        return makeError("GL context not current for the texture cache", -6660);
    if (error != GL_NO_ERROR)
        return makeError("texture upload failed", int(error));

    std::shared_ptr<GLCacheTexture> made(
        new GLCacheTexture(shared_from_this(), std::move(texture), target, width, height, format));
    buffer->attachRenderTexture(made);
    return made;
}

// GLCacheTexture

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
            if (stride != rowBytes) {
                rows.resize(rowBytes * size_t(m_height));
                destination = rows.data();
            }
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, m_width, m_height, readBGRA ? GL_BGRA_EXT : GL_RGBA, GL_UNSIGNED_BYTE, destination);
            if (!readBGRA)
                swapRedAndBlue(destination, size_t(m_width) * size_t(m_height));
            if (destination != base) {
                for (int y = 0; y < m_height; ++y)
                    std::memcpy(base + size_t(y) * stride, rows.data() + size_t(y) * rowBytes, rowBytes);
            }
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_target, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    });
    if (!ran)
        return makeError("GL context not current for the texture read-back", -6660);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        return makeError("texture cannot be read back", int(status));
    buffer.markSynchronised();
    return {};
}
