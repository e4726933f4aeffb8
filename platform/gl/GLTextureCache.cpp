/*
 * Uploads one plane of a pixel buffer into a new GL texture and ties the texture back to the
 * buffer. All GL work goes through run, which uses the executor when there is one and otherwise
 * needs the context current on the calling thread. createTextureFromImage checks the plane first,
 * uploads inside the work, then attaches the new GLCacheTexture to the buffer for later
 * read-backs.
 */
#include "platform/gl/GLTextureCache.h"

#include <cstring>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/gl/GLCacheTexture.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLTexture.h"
#include "platform/gl/PixelBuffer.h"

namespace {

// Byte sizes for the formats the cache uploads; any other format, GL_BGRA_EXT included, counts as
// 4.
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
    // Work is skipped rather than run on the wrong context; callers detect this through a flag
    // they set inside the work.
    if (!m_context->isCurrent()) {
        zlog::error("GL texture cache used where its context is not current");
        return;
    }
    work();
}

GLuint GLTextureCache::readFramebuffer()
{
    // Made on first use, on this cache's context, which alone may delete it because it is a
    // framebuffer.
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
    // Only byte components are accepted, and one row must fit in the plane's stride. For example,
    // a BGRA plane 100 pixels wide needs 400 bytes per row, and the buffer pads its rows to 448.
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
        // Pixels are sent only when the CPU may have written them since a texture last took them.
        // Otherwise pixels stays null and glTexImage2D only allocates storage.
        if (buffer->hasCPUWrites()) {
            const size_t rowBytes = bytesPerPixel(format) * size_t(width);
            const size_t stride = buffer->bytesPerRowOfPlane(planeIndex);
            const uint8_t* source = buffer->baseAddressOfPlane(planeIndex);
            // The buffer's memory is passed directly when its rows are tightly packed and no
            // swizzle is needed. Otherwise the rows are copied without their padding, and red and
            // blue are swapped when GL lacks BGRA.
            if (stride == rowBytes && uploadFormat == format) {
                pixels = source;
            } else {
                rows.resize(rowBytes * size_t(height));
                for (int y = 0; y < height; ++y)
                    std::memcpy(rows.data() + size_t(y) * rowBytes, source + size_t(y) * stride, rowBytes);
                if (uploadFormat != format)
                    GLCacheTexture::swapRedAndBlue(rows.data(), size_t(width) * size_t(height));
                pixels = rows.data();
            }
        }

        texture = createLinearClampedTexture();
        glBindTexture(target, texture.get());
        // Packed rows may be any length, such as 3 bytes for a luminance plane 3 wide. The GL
        // default of 4 is restored afterwards.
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
