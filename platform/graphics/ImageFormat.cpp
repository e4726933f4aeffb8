/*
 * Recognises the three platform formats from their leading bytes and maps each format to its type
 * identifier.
 */
#include "platform/graphics/ImageFormat.h"

#include <algorithm>

#include <libheif/heif.h>

std::optional<ImageFormat> imageFormatOfData(std::span<const uint8_t> data)
{
    // A JPEG starts with its start-of-image marker, followed by the first byte of the next marker.
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFormat::Jpeg;
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() >= 8 && std::equal(pngSignature, pngSignature + 8, data.begin()))
        return ImageFormat::Png;
    // libheif sees at most the first 64 bytes, and only a yes_supported answer counts, so HEIF
    // files it cannot read are treated as no known format.
    if (data.size() >= 12
        && heif_check_filetype(data.data(), int(std::min<size_t>(data.size(), 64))) == heif_filetype_yes_supported)
        return ImageFormat::Heic;
    return std::nullopt;
}

std::string typeIdentifierOfFormat(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Jpeg: return "public.jpeg";
    case ImageFormat::Png: return "public.png";
    case ImageFormat::Heic: return "public.heic";
    }
    return {};
}
