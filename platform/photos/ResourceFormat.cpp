#include "platform/photos/ResourceFormat.h"

#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/graphics/ImageCodec.h"

namespace photos {

namespace {

bool startsWith(std::span<const uint8_t> data, size_t offset, const char* text)
{
    size_t length = std::strlen(text);
    return data.size() >= offset + length && std::memcmp(data.data() + offset, text, length) == 0;
}

// A TIFF file: true when its first directory has the DNGVersion tag, false when not, nullopt when it is not
// a TIFF file that can be read that far. `readBytes(offset, into, count)` copies `count` bytes from `offset`, false
// past the end; the directory's entries are read at once.
template<typename Read>
std::optional<bool> tiffHasDngVersion(const uint8_t (&head)[4], const Read& readBytes)
{
    const bool little = std::memcmp(head, "II*", 3) == 0;
    if (!little && std::memcmp(head, "MM", 2) != 0)
        return std::nullopt;
    auto number = [&](const uint8_t* raw, int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(raw[little ? i : bytes - 1 - i]) << (8 * i);
        return value;
    };
    auto read = [&](size_t offset, int bytes) -> std::optional<uint32_t> {
        uint8_t raw[4];
        if (!readBytes(offset, raw, size_t(bytes)))
            return std::nullopt;
        return number(raw, bytes);
    };
    if (read(2, 2) != 42u)
        return std::nullopt;
    auto directory = read(4, 4);
    auto entries = directory ? read(*directory, 2) : std::nullopt;
    if (!entries)
        return std::nullopt;
    constexpr size_t kEntryBytes = 12;
    std::vector<uint8_t> table(size_t(*entries) * kEntryBytes);
    if (!readBytes(size_t(*directory) + 2, table.data(), table.size()))
        return std::nullopt;
    constexpr uint32_t kDngVersionTag = 50706;
    for (size_t entry = 0; entry < *entries; ++entry)
        if (number(table.data() + entry * kEntryBytes, 2) == kDngVersionTag)
            return true;
    return false;
}

std::optional<bool> tiffHasDngVersion(std::span<const uint8_t> data)
{
    if (data.size() < 4)
        return std::nullopt;
    const uint8_t head[4] = {data[0], data[1], data[2], data[3]};
    return tiffHasDngVersion(head, [&](size_t offset, uint8_t* into, size_t bytes) {
        if (offset + bytes > data.size())
            return false;
        std::memcpy(into, data.data() + offset, bytes);
        return true;
    });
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

bool isDngFile(int fd)
{
    uint8_t head[4];
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head))
        return false;
    const std::optional<bool> dng = tiffHasDngVersion(head, [&](size_t offset, uint8_t* into, size_t bytes) {
        return ::pread(fd, into, bytes, off_t(offset)) == ssize_t(bytes);
    });
    return dng.value_or(false);
}

}
