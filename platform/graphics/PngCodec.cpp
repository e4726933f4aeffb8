/*
 * Reads and writes PNG through libpng's simplified png_image interface. readInfo stops after the
 * header. decode checks the size against the decode limits, asks libpng for 8-bit RGBA and
 * premultiplies the result. encode takes the premultiplication back out on a copy, then writes
 * twice: first to learn the size, then into a buffer of that size.
 */
#include "platform/graphics/PngCodec.h"

#include <png.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/DecodeLimits.h"

namespace png {

namespace {

// Frees libpng's read state on every return, including the error paths after the header was read.
struct ImageReader {
    png_image image{};
    ImageReader() { image.version = PNG_IMAGE_VERSION; }
    ~ImageReader() { png_image_free(&image); }
};

// Reads only the header; the image stays open in reader so png_image_finish_read can go on from
// it.
Result<void> begin(ImageReader& reader, std::span<const uint8_t> data)
{
    if (!png_image_begin_read_from_memory(&reader.image, data.data(), data.size()))
        return makeError(zlog::concat("PNG data unreadable: ", reader.image.message));
    return {};
}

}

Result<ImageInfo> readInfo(std::span<const uint8_t> data)
{
    ImageReader reader;
    if (auto started = begin(reader, data); !started)
        return started.error();
    ImageInfo info;
    info.format = ImageFormat::Png;
    info.pixelWidth = int(reader.image.width);
    info.pixelHeight = int(reader.image.height);
    // Alpha comes from the file's own format, read before decode forces RGBA.
    info.hasAlpha = (reader.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    return info;
}

Result<DecodedImage> decode(std::span<const uint8_t> data)
{
    ImageReader reader;
    if (auto started = begin(reader, data); !started)
        return started.error();
    if (auto size = decodelimits::checkPictureSize("PNG", reader.image.width, reader.image.height); !size)
        return size.error();
    // Set before finishing the read, so that libpng converts any colour type and bit depth to four
    // 8-bit channels.
    reader.image.format = PNG_FORMAT_RGBA;
    DecodedImage decoded;
    decoded.bitmap = Bitmap::uninitialised(int(reader.image.width), int(reader.image.height));
    // Row stride 0 makes libpng write packed rows, width times four bytes apart.
    if (!png_image_finish_read(&reader.image, nullptr, decoded.bitmap.pixels.data(), 0, nullptr))
        return makeError(zlog::concat("PNG data damaged: ", reader.image.message));
    premultiplyAlpha(decoded.bitmap);
    return decoded;
}

Result<plist::Data> encode(const Bitmap& bitmap)
{
    if (bitmap.isEmpty())
        return makeError("an empty bitmap cannot be encoded as PNG");
    // PNG stores straight alpha, so the conversion works on a copy and the caller's premultiplied
    // bitmap stays as it is.
    Bitmap straight = bitmap;
    unpremultiplyAlpha(straight);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.width);
    image.height = png_uint_32(bitmap.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer, libpng only computes the needed size into size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.pixels.data(), 0, nullptr))
        return makeError(zlog::concat("PNG encoding failed: ", image.message));
    plist::Data out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.pixels.data(), 0, nullptr))
        return makeError(zlog::concat("PNG encoding failed: ", image.message));
    // Trimmed to the byte count libpng reports after the second write.
    out.resize(size);
    return out;
}

}
