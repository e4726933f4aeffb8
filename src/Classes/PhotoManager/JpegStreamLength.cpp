#include "src/Classes/PhotoManager/JpegStreamLength.h"

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kTemporary = 0x01;

bool isRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

}

std::optional<size_t> jpegStreamLength(std::span<const uint8_t> bytes)
{
    const size_t size = bytes.size();
    if (size < 4 || bytes[0] != kMarker || bytes[1] != kStartOfImage)
        return std::nullopt;
    size_t at = 2;
    while (at + 1 < size) {
        if (bytes[at] != kMarker)
            return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        if (marker == kMarker) {   // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == kEndOfImage)
            return at + 2;
        at += 2;
        if (isRestart(marker) || marker == kTemporary)   // markers without a segment
            continue;
        if (at + 2 > size)
            return std::nullopt;
        const size_t length = size_t(bytes[at]) << 8 | bytes[at + 1];
        if (length < 2 || length > size - at)
            return std::nullopt;
        at += length;
        if (marker == kStartOfScan) {
            // The coded data runs to the next marker: a 0xFF in it is followed by a stuffed zero or a restart.
            while (at + 1 < size && !(bytes[at] == kMarker && bytes[at + 1] != 0 && !isRestart(bytes[at + 1])))
                ++at;
        }
    }
    return std::nullopt;
}
