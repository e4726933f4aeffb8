#include "platform/photos/ResourceFormat.h"

#include <cstring>

#include "platform/graphics/ImageCodec.h"

namespace photos {

namespace {

bool startsWith(std::span<const uint8_t> data, size_t offset, const char* text)
{
    size_t length = std::strlen(text);
    return data.size() >= offset + length && std::memcmp(data.data() + offset, text, length) == 0;
}

// A TIFF file: true when its first directory has the DNGVersion tag, false when not, nullopt when it is not
// a TIFF file that can be read that far.
std::optional<bool> tiffHasDngVersion(std::span<const uint8_t> data)
{
    bool little = startsWith(data, 0, "II*");
    if (!little && !startsWith(data, 0, "MM"))
        return std::nullopt;
    auto read = [&](size_t offset, int bytes) -> std::optional<uint32_t> {
        if (offset + size_t(bytes) > data.size())
            return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(data[offset + size_t(little ? i : bytes - 1 - i)]) << (8 * i);
        return value;
    };
    if (read(2, 2) != 42u)
        return std::nullopt;
    auto directory = read(4, 4);
    auto entries = directory ? read(*directory, 2) : std::nullopt;
    if (!entries)
        return std::nullopt;
    constexpr uint32_t kDngVersionTag = 50706;
    for (uint32_t i = 0; i < *entries; ++i) {
        auto tag = read(size_t(*directory) + 2 + size_t(i) * 12, 2);
        if (!tag)
            return std::nullopt;
        if (*tag == kDngVersionTag)
            return true;
    }
    return false;
}

std::optional<ResourceFormat> movieFormat(std::span<const uint8_t> data)
{
    if (startsWith(data, 4, "ftyp"))
        return ResourceFormat{MediaType::Video, startsWith(data, 8, "qt  ") ? "MOV" : "MP4"};
    for (const char* box : {"moov", "mdat", "wide", "free"})
        if (startsWith(data, 4, box))
            return ResourceFormat{MediaType::Video, "MOV"};
    return std::nullopt;
}

}

std::optional<ResourceFormat> resourceFormatOfData(std::span<const uint8_t> data)
{
    if (auto info = imagecodec::readInfo(data)) {
        switch (info->format) {
        case ImageFormat::Jpeg: return ResourceFormat{MediaType::Image, "JPG"};
        case ImageFormat::Png: return ResourceFormat{MediaType::Image, "PNG"};
        case ImageFormat::Heic: return ResourceFormat{MediaType::Image, "HEIC"};
        }
    }
    if (auto dng = tiffHasDngVersion(data))
        return ResourceFormat{MediaType::Image, *dng ? "DNG" : "TIF"};
    return movieFormat(data);
}

}
