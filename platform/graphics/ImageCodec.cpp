/*
 * Sends encoded bytes to the JPEG, PNG or HEIC codec by the signature imageFormatOfData finds,
 * either for the header alone or for a full decode.
 */
#include "platform/graphics/ImageCodec.h"

#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

namespace imagecodec {

static Error unknownFormat(std::span<const uint8_t> data)
{
    // Empty input gets its own message, so an empty file reads differently from bytes of a foreign
    // format.
    return makeError(data.empty() ? "no image data" : "image data of an unknown format");
}

Result<ImageInfo> readInfo(std::span<const uint8_t> data)
{
    auto format = imageFormatOfData(data);
    if (!format)
        return unknownFormat(data);
    switch (*format) {
    case ImageFormat::Jpeg: return jpeg::readInfo(data);
    case ImageFormat::Png: return png::readInfo(data);
    case ImageFormat::Heic: return heif::readInfo(data);
    }
    return unknownFormat(data);
}

Result<DecodedImage> decode(std::span<const uint8_t> data, int minimumLongSide)
{
    auto format = imageFormatOfData(data);
    if (!format)
        return unknownFormat(data);
    // Only decoding runs under catchingAllocationFailure, and minimumLongSide reaches the JPEG
    // codec alone; PNG and HEIC always decode at full size.
    return decodelimits::catchingAllocationFailure<DecodedImage>([&]() -> Result<DecodedImage> {
        switch (*format) {
        case ImageFormat::Jpeg: return jpeg::decode(data, minimumLongSide);
        case ImageFormat::Png: return png::decode(data);
        case ImageFormat::Heic: return heif::decode(data);
        }
        return unknownFormat(data);
    });
}

}
