/*
 * Moves pixel buffers between memory and GL textures under GLES 2, which has no unpack row length.
 * Rows whose stride is wider than the packed width are first copied into a thread-local scratch
 * buffer. Where the device lacks the BGRA texture extension, the BGRA bytes are also swapped to
 * RGBA in that copy. Reading back goes the other way: straight into the buffer when its stride is
 * packed, and through the scratch rows otherwise. Each extension check is made once per process
 * and kept in a function static.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

#include <cstring>
#include <vector>

#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/gl/GLTexture.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"

namespace {

// Rows packed to width × 4 bytes, which is what GLES 2 reads and writes.
std::vector<uint8_t>& scratch(size_t bytes)
{
    // One buffer per thread, resized for each call: a reference from an earlier call is only good
    // until the next call on the same thread.
    thread_local std::vector<uint8_t> rows;
    rows.resize(bytes);
    return rows;
}

}

void lumioUploadPixelBuffer(const av::PixelBuffer& buffer, GLTextureName& texture)
{
    if (!texture)
        texture = createLinearClampedTexture();
    // The texture is bound on whichever unit is active and left bound there.
    lumioUploadBGRA(buffer.baseAddress(), buffer.width(), buffer.height(), buffer.bytesPerRow(), texture.get());
}

void lumioUploadBGRA(const uint8_t* source, int width, int height, size_t bytesPerRow, GLuint texture)
{
    static const bool nativeBGRA =
        LumioOpenGLESContext::deviceSupportsOpenGLESExtension("GL_EXT_texture_format_BGRA8888");
    glBindTexture(GL_TEXTURE_2D, texture);
    const size_t packedRow = size_t(width) * 4;
    const uint8_t* pixels = source;
    // The buffer is used directly only when its rows are packed and GL takes BGRA; e.g. width 3
    // with 16 bytes per row is repacked to 12-byte rows.
    if (bytesPerRow != packedRow || !nativeBGRA) {
        std::vector<uint8_t>& rows = scratch(packedRow * size_t(height));
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = source + size_t(y) * bytesPerRow;
            uint8_t* to = rows.data() + size_t(y) * packedRow;
            if (nativeBGRA) {
                std::memcpy(to, from, packedRow);
                continue;
            }
            // Without the extension each pixel's first and third bytes trade places, turning
            // B,G,R,A into R,G,B,A.
            for (int x = 0; x < width; ++x) {
                to[4 * x] = from[4 * x + 2];
                to[4 * x + 1] = from[4 * x + 1];
                to[4 * x + 2] = from[4 * x];
                to[4 * x + 3] = from[4 * x + 3];
            }
        }
        pixels = rows.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLenum format = nativeBGRA ? GL_BGRA_EXT : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

void lumioUploadPlane(const av::PixelBuffer& buffer, int plane, GLTextureName& texture)
{
    const int width = buffer.widthOfPlane(plane), height = buffer.heightOfPlane(plane);
    // One byte per luma sample, two per interleaved Cb/Cr pair.
    const int bytesPerPixel = plane == 0 ? 1 : 2;
    const size_t packedRow = size_t(width) * size_t(bytesPerPixel);
    const size_t bytesPerRow = buffer.bytesPerRowOfPlane(plane);
    const uint8_t* source = buffer.baseAddressOfPlane(plane);
    const uint8_t* pixels = source;
    // GLES 2 reads rows packed to the unpack alignment only: rows the buffer pads are packed first.
    if (bytesPerRow != packedRow) {
        std::vector<uint8_t>& rows = scratch(packedRow * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + size_t(y) * packedRow, source + size_t(y) * bytesPerRow, packedRow);
        pixels = rows.data();
    }
    if (!texture)
        texture = createLinearClampedTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    // Alignment 1 because a plane row may be any length, e.g. 641 luma bytes; it goes back to 4
    // afterwards, the alignment the BGRA uploads use.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = plane == 0 ? GL_LUMINANCE : GL_LUMINANCE_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

namespace {

void readFramebufferInto(av::PixelBuffer& buffer, GLenum format)
{
    const int width = buffer.width(), height = buffer.height();
    const size_t packedRow = size_t(width) * 4;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Reads straight into the buffer when its stride matches. Otherwise it reads into packed
    // scratch rows, then copies them row by row at the buffer's stride.
    if (buffer.bytesPerRow() == packedRow) {
        glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, buffer.baseAddress());
        return;
    }
    std::vector<uint8_t>& rows = scratch(packedRow * size_t(height));
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer.baseAddress() + size_t(y) * buffer.bytesPerRow(), rows.data() + size_t(y) * packedRow,
                    packedRow);
}

}

void lumioReadFramebufferInto(av::PixelBuffer& buffer) { readFramebufferInto(buffer, GL_RGBA); }

bool lumioReadTextureAsBGRAInto(GLuint texture, GLuint framebuffer, av::PixelBuffer& buffer)
{
    // GL swaps the channels as it reads, which costs far less than drawing the picture once more to swap them.
    static const bool readsBGRA = LumioOpenGLESContext::deviceSupportsOpenGLESExtension("GL_EXT_read_format_bgra");
    // A zero texture is refused too, before any framebuffer is touched.
    if (!readsBGRA || !texture)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool readable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (readable)
        readFramebufferInto(buffer, GL_BGRA_EXT);
    // Attached, the texture would outlive its owner's deleting it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    return readable;
}
