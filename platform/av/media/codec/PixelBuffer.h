#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace av {

enum class PixelFormat {
    BGRA32,                  // one plane, 4 bytes a pixel: B, G, R, A
    BiPlanar420VideoRange,   // luma plane, then interleaved Cb/Cr at half size (NV12), video range ("420v")
    BiPlanar420FullRange,    // the same with full-range luma ("420f")
    Gray16,                  // one plane, 2 bytes a pixel: 16-bit grey in the machine's byte order ("L016")
};

// Whether the format is one of the two bi-planar 4:2:0 ones.
inline bool isBiPlanar420(PixelFormat format)
{
    return format == PixelFormat::BiPlanar420VideoRange || format == PixelFormat::BiPlanar420FullRange;
}

// A picture in memory: one plane (BGRA, grey) or two (luma and interleaved chroma), each row `bytesPerRow` long.
// The buffer owns its pixels; buffers from a pool give them back to the pool when they go away.
class PixelBuffer {
public:
    static std::shared_ptr<PixelBuffer> create(int width, int height, PixelFormat format);
    // A buffer holding a copy of `bytes` (rows of `bytesPerRow` bytes; BGRA only), so that the caller may free
    // its memory as soon as this returns.
    static std::shared_ptr<PixelBuffer> createWithBytes(int width, int height, PixelFormat format, const uint8_t* bytes,
                                                        size_t bytesPerRow);

    struct Storage;
    using Recycler = std::function<void(std::unique_ptr<Storage>)>;
    PixelBuffer(int width, int height, PixelFormat format, std::unique_ptr<Storage> storage, Recycler recycler = {});
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat pixelFormat() const { return m_format; }

    int planeCount() const;
    int widthOfPlane(int plane) const;
    int heightOfPlane(int plane) const;
    size_t bytesPerRowOfPlane(int plane) const;
    uint8_t* baseAddressOfPlane(int plane);
    const uint8_t* baseAddressOfPlane(int plane) const;

    // The first plane, as single-plane code reads a buffer.
    size_t bytesPerRow() const { return bytesPerRowOfPlane(0); }
    uint8_t* baseAddress() { return baseAddressOfPlane(0); }
    const uint8_t* baseAddress() const { return baseAddressOfPlane(0); }

    // The pixel at (x, y) of a BGRA buffer as 0xAARRGGBB.
    uint32_t bgraPixel(int x, int y) const;
    void fill(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha);

    // Planes laid out for `format`; rows are aligned to 64 bytes. Zeroed, or left as the allocator gives them
    // for a pool whose buffers are written whole before anyone reads them.
    static std::unique_ptr<Storage> allocateStorage(int width, int height, PixelFormat format, bool zeroed = true);

private:
    int m_width;
    int m_height;
    PixelFormat m_format;
    std::unique_ptr<Storage> m_storage;
    Recycler m_recycler;
};

struct PixelBuffer::Storage {
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t[], Free> bytes;
    size_t size = 0;
    size_t offset[2] = {0, 0};
    size_t bytesPerRow[2] = {0, 0};
};

}
