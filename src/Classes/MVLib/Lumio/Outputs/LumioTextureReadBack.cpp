/*
 * Copies a texture's pixels back into memory and scans them. lumioReadTexture fills a byte vector
 * through a temporary framebuffer, and lumioForEachLitPixel then walks that same vector, so it
 * must be given the size that was passed to the read.
 */
#include "src/Classes/MVLib/Lumio/Outputs/LumioTextureReadBack.h"

#include <algorithm>

#include "platform/gl/GLName.h"

void lumioReadTexture(GLuint texture, Size size, std::vector<uint8_t>& pixels)
{
    const GLsizei width = GLsizei(size.width), height = GLsizei(size.height);
    // Negative sides count as 0. A 3x2 size gives 24 bytes, and a -1x5 size gives an empty vector,
    // which returns at once.
    pixels.resize(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
    if (pixels.empty() || texture == 0)
        return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const auto framebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        // Nothing readable: an empty frame rather than the last one's bytes.
        std::fill(pixels.begin(), pixels.end(), uint8_t(0));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

size_t lumioForEachLitPixel(const std::vector<uint8_t>& pixels, Size size, size_t limit,
                            const std::function<void(int column, int row)>& found)
{
    const int width = int(size.width), height = int(size.height);
    // A vector shorter than width*height*4 bytes is refused before any pixel is indexed.
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height) * 4)
        return 0;
    size_t count = 0;
    // The count check in both loops stops the scan once `limit` calls were made, so a limit of 0
    // calls nothing.
    for (int row = 0; row < height && count < limit; ++row) {
        // Rows are packed without padding: row 1, column 2 of a width-3 read starts at byte (1*3 +
        // 2)*4 = 20.
        const uint8_t* pixel = pixels.data() + size_t(row) * size_t(width) * 4;
        for (int column = 0; column < width && count < limit; ++column, pixel += 4) {
            if (pixel[0] == 0)
                continue;
            found(column, row);
            ++count;
        }
    }
    return count;
}
