#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/foundation/PlistValue.h"

namespace av::dng {

// The 16-bit and 32-bit numbers of TIFF bytes at an offset, in the file's byte order (by default the one its header
// names), for the few entries written after libtiff.
struct TiffNumbers {
    plist::Data& bytes;
    bool bigEndian = bytes.size() >= 2 && bytes[0] == 'M';

    bool holds(size_t offset, size_t size) const { return offset <= bytes.size() && size <= bytes.size() - offset; }
    uint32_t read(size_t offset, int size) const
    {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t(bytes[offset + size_t(bigEndian ? size - 1 - i : i)]) << (8 * i);
        return value;
    }
    void write(size_t offset, uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes[offset + size_t(bigEndian ? size - 1 - i : i)] = uint8_t(value >> (8 * i));
    }
};
}
