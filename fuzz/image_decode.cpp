// JPEG, PNG and HEIC decoding: whatever decodes is encoded again in its format and decodes to the same size.
#include "FuzzSupport.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    // The header is read before decoding: a decode that succeeds must have a readable header, and
    // its format chooses the encoder below.
    auto info = imagecodec::readInfo(bytes);
    auto decoded = imagecodec::decode(bytes);
    if (!decoded)
        return 0;
    FUZZ_CHECK(info, "a picture decodes but its header does not read");
    const Bitmap& bitmap = decoded->bitmap;
    // Rows are stride bytes each, so a bitmap with a stride of 40 and a height of 4 must hold
    // exactly 160 bytes of pixels.
    FUZZ_CHECK(!bitmap.isEmpty() && bitmap.pixels.size() == bitmap.stride() * size_t(bitmap.height),
               "a decoded bitmap without its pixels");
    // Encoding large pictures again would only measure the encoders.
    if (int64_t(bitmap.width) * bitmap.height > 512 * 512)
        return 0;
    // Starts as an error, so a format the switch does not list fails the check below with an empty
    // message.
    Result<plist::Data> again = makeError("");
    switch (info->format) {
    case ImageFormat::Jpeg: again = jpeg::encode(bitmap, 0.8); break;
    case ImageFormat::Png: again = png::encode(bitmap); break;
    case ImageFormat::Heic: again = heif::encode(bitmap, decoded->orientation, 0.5, {}); break;
    }
    FUZZ_CHECK(again, "a decoded picture is not encoded again: " + again.error().message);
    auto back = imagecodec::decode(*again);
    // Only the size is compared, since the JPEG and HEIC encoders are lossy and change pixel
    // values.
    FUZZ_CHECK(back && back->bitmap.width == bitmap.width && back->bitmap.height == bitmap.height,
               "the picture encoded again does not decode to its size");
    return 0;
}
