/*
 * Lays out and allocates pixel memory and answers questions about each plane's geometry.
 * allocateStorage works out rows padded to 64 bytes and each plane's offset, then takes one block
 * from allocatePicture. A buffer keeps its Storage and, when destroyed, hands it to its recycler
 * if it has one, otherwise the Storage's deleter frees it. fill writes one colour in each format's
 * own encoding.
 */
#include "platform/av/media/codec/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace av {

namespace {

constexpr size_t rowAlignment = 64;

// Rounds up to a multiple of 64: a 1000-pixel BGRA row of 4000 bytes becomes 4032.
size_t alignedRow(size_t bytes) { return (bytes + rowAlignment - 1) / rowAlignment * rowAlignment; }

constexpr size_t hugePage = size_t(2) << 20;

// A picture's memory. A large one lies on 2 MB boundaries and asks for huge pages: a fresh 12-megapixel buffer
// otherwise costs some twelve thousand page faults (hundreds of milliseconds here) the first time it is written.
uint8_t* allocatePicture(size_t size)
{
    const bool large = size >= hugePage;
    const size_t alignment = large ? hugePage : rowAlignment;
    // aligned_alloc takes a size that is a multiple of the alignment, hence the rounding. The
    // madvise result is ignored, as the huge pages are only asked for.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* bytes = std::aligned_alloc(alignment, rounded);
    if (!bytes)
        throw std::bad_alloc();
    if (large)
        (void)madvise(bytes, rounded, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(bytes);
}
}

std::unique_ptr<PixelBuffer::Storage> PixelBuffer::allocateStorage(int width, int height, PixelFormat format,
                                                                   bool zeroed)
{
    auto storage = std::make_unique<Storage>();
    if (!isBiPlanar420(format)) {
        // Gray16 takes 2 bytes a pixel; every other single-plane format here takes 4.
        storage->bytesPerRow[0] = alignedRow(size_t(width) * (format == PixelFormat::Gray16 ? 2 : 4));
        storage->size = storage->bytesPerRow[0] * size_t(height);
    } else {
        // Chroma has half the rows and half the samples, rounded up, two bytes each. For 1001 x 3:
        // luma rows of 1024 bytes, chroma rows of 1002 padded to 1024, offset[1] of 3072, two
        // chroma rows, 5120 bytes in all.
        size_t chromaRows = (height + 1) / 2;
        storage->bytesPerRow[0] = alignedRow(width);
        storage->bytesPerRow[1] = alignedRow(size_t((width + 1) / 2) * 2);
        storage->offset[1] = storage->bytesPerRow[0] * size_t(height);
        storage->size = storage->offset[1] + storage->bytesPerRow[1] * chromaRows;
    }
    storage->bytes.reset(allocatePicture(storage->size));
    if (zeroed)
        std::memset(storage->bytes.get(), 0, storage->size);
    return storage;
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, PixelFormat format)
{
    // Non-positive sizes get no buffer, so allocateStorage never sees them through this path.
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_shared<PixelBuffer>(width, height, format, allocateStorage(width, height, format));
}

std::shared_ptr<PixelBuffer> PixelBuffer::createWithBytes(int width, int height, PixelFormat format,
                                                          const uint8_t* bytes, size_t bytesPerRow)
{
    // Only BGRA is accepted, with rows at least width x 4 bytes long.
    if (format != PixelFormat::BGRA32 || !bytes || bytesPerRow < size_t(width) * 4)
        return nullptr;
    auto buffer = create(width, height, format);
    if (!buffer)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer->baseAddress() + y * buffer->bytesPerRow(), bytes + y * bytesPerRow, size_t(width) * 4);
    return buffer;
}

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, std::unique_ptr<Storage> storage, Recycler recycler)
    : m_width(width), m_height(height), m_format(format), m_storage(std::move(storage)), m_recycler(std::move(recycler))
{
}

PixelBuffer::~PixelBuffer()
{
    // Without a recycler, m_storage frees the memory as it is destroyed.
    if (m_recycler)
        m_recycler(std::move(m_storage));
}

int PixelBuffer::planeCount() const { return isBiPlanar420(m_format) ? 2 : 1; }

// Chroma widths are counted in Cb/Cr pairs, rounding odd sizes up; a row holds two bytes per pair.
int PixelBuffer::widthOfPlane(int plane) const { return plane == 0 ? m_width : (m_width + 1) / 2; }

int PixelBuffer::heightOfPlane(int plane) const { return plane == 0 ? m_height : (m_height + 1) / 2; }

size_t PixelBuffer::bytesPerRowOfPlane(int plane) const
{
    // Planes past the buffer's count give 0 here and nullptr below.
    return plane < planeCount() ? m_storage->bytesPerRow[plane] : 0;
}

uint8_t* PixelBuffer::baseAddressOfPlane(int plane)
{
    return plane < planeCount() ? m_storage->bytes.get() + m_storage->offset[plane] : nullptr;
}

const uint8_t* PixelBuffer::baseAddressOfPlane(int plane) const
{
    return plane < planeCount() ? m_storage->bytes.get() + m_storage->offset[plane] : nullptr;
}

uint32_t PixelBuffer::bgraPixel(int x, int y) const
{
    if (m_format != PixelFormat::BGRA32 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const uint8_t* p = baseAddress() + y * bytesPerRow() + x * 4;
    // Bytes lie B, G, R, A in memory. An out-of-range point or another format gives 0, the same as
    // transparent black.
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

void PixelBuffer::fill(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
{
    if (m_format == PixelFormat::BGRA32) {
        for (int y = 0; y < m_height; ++y) {
            uint8_t* row = baseAddress() + y * bytesPerRow();
            for (int x = 0; x < m_width; ++x) {
                row[x * 4] = blue;
                row[x * 4 + 1] = green;
                row[x * 4 + 2] = red;
                row[x * 4 + 3] = alpha;
            }
        }
        return;
    }
    if (m_format == PixelFormat::Gray16) {
        // BT.601 luma weights spread over 16 bits, so white (255, 255, 255) becomes 65535.
        const auto grey = uint16_t(std::lround((0.299 * red + 0.587 * green + 0.114 * blue) * 65535 / 255));
        for (int y = 0; y < m_height; ++y)
            std::fill_n(reinterpret_cast<uint16_t*>(baseAddress() + y * bytesPerRow()), m_width, grey);
        return;
    }
    // BT.601 for the bi-planar formats, in the buffer's own range.
    bool full = m_format == PixelFormat::BiPlanar420FullRange;
    double yValue = 0.299 * red + 0.587 * green + 0.114 * blue;
    double cb = 128 + (blue - yValue) * 0.564, cr = 128 + (red - yValue) * 0.713;
    // Video range narrows luma to 16-235 and chroma to 16-240 around 128. Pure red gives Y 76.245
    // and Cr 255.45, clamped to 255 in full range; in video range Y 81.48 rounds to 81 and Cr
    // 239.96 to 240.
    if (!full) {
        yValue = 16 + yValue * 219 / 255;
        cb = 128 + (cb - 128) * 224 / 255;
        cr = 128 + (cr - 128) * 224 / 255;
    }
    auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < heightOfPlane(0); ++y)
        std::memset(baseAddressOfPlane(0) + y * bytesPerRowOfPlane(0), clamp(yValue), widthOfPlane(0));
    // Each chroma sample is a Cb, Cr byte pair.
    for (int y = 0; y < heightOfPlane(1); ++y) {
        uint8_t* row = baseAddressOfPlane(1) + y * bytesPerRowOfPlane(1);
        for (int x = 0; x < widthOfPlane(1); ++x) {
            row[x * 2] = clamp(cb);
            row[x * 2 + 1] = clamp(cr);
        }
    }
}

}
