/*
 * Copies pictures between BGRA pixel buffers and Bitmaps, swapping bytes 0 and 2 of each pixel so
 * that the Bitmap holds red first.
 */
#include "platform/av/media/codec/PixelBufferBitmap.h"

namespace av {

Bitmap opaqueBitmapFromBGRA(const PixelBuffer& buffer)
{
    // The bitmap is left unwritten until the loop covers every pixel of every row.
    Bitmap bitmap = Bitmap::uninitialised(buffer.width(), buffer.height());
    for (int y = 0; y < buffer.height(); ++y) {
        // Rows are reached through the buffer's stride, skipping its padding.
        const uint8_t* source = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
        uint8_t* target = bitmap.row(y);
        for (int x = 0; x < buffer.width(); ++x, source += 4, target += 4) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            // Alpha is set to 255 whatever the buffer holds.
            target[3] = 255;
        }
    }
    return bitmap;
}

std::shared_ptr<PixelBuffer> bgraPixelBufferFromBitmap(const Bitmap& bitmap)
{
    // A bitmap with no width or height gives nullptr, as create refuses it.
    auto buffer = PixelBuffer::create(bitmap.width, bitmap.height, PixelFormat::BGRA32);
    if (!buffer)
        return nullptr;
    for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* source = bitmap.row(y);
        uint8_t* target = buffer->baseAddress() + size_t(y) * buffer->bytesPerRow();
        for (int x = 0; x < bitmap.width; ++x, source += 4, target += 4) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            // Alpha is copied as it is in this direction.
            target[3] = source[3];
        }
    }
    return buffer;
}
}
