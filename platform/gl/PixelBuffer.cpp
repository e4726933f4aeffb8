/*
 * Lays out a buffer's planes in one zero-filled allocation and tracks the lock count and CPU-write
 * flag. These decide when a lock first reads the attached texture back. The flag is cleared by
 * GLTextureCache and GLCacheTexture through attachRenderTexture and markSynchronised.
 */
#include "platform/gl/PixelBuffer.h"

#include "platform/gl/GLCacheTexture.h"

namespace {

size_t alignedRow(size_t bytes)
{
    // Rounds up to a multiple of 64: 100 becomes 128, and 128 stays 128.
    return (bytes + PixelBuffer::rowAlignment - 1) / PixelBuffer::rowAlignment * PixelBuffer::rowAlignment;
}

}

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, std::vector<Plane> planes, size_t size)
    : m_width(width), m_height(height), m_format(format), m_planes(std::move(planes)), m_data(size, 0)
{
}

Result<std::shared_ptr<PixelBuffer>> PixelBuffer::create(int width, int height, PixelFormat format)
{
    constexpr int largestSide = 1 << 15;
    if (width <= 0 || height <= 0 || width > largestSide || height > largestSide)
        return makeError("pixel buffer size out of range", -6661);
    std::vector<Plane> planes;
    size_t size = 0;
    auto addPlane = [&](int w, int h, size_t bytesPerPixel) {
        // Each plane starts where the previous one ends. In a 5 by 3 bi-planar buffer, plane 0 has
        // 64-byte rows at offset 0, taking 192 bytes. Plane 1 is 3 by 2, with 6-byte rows padded
        // to 64, at offset 192, so the data is 320 bytes.
        Plane plane{w, h, alignedRow(size_t(w) * bytesPerPixel), size};
        size += plane.bytesPerRow * size_t(h);
        planes.push_back(plane);
    };
    switch (format) {
    case PixelFormat::BGRA32: addPlane(width, height, 4); break;
    case PixelFormat::BiPlanarYCbCr420FullRange:
        addPlane(width, height, 1);
        addPlane((width + 1) / 2, (height + 1) / 2, 2);
        break;
    }
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height, format, std::move(planes), size));
}

Result<void> PixelBuffer::lockBaseAddress(unsigned flags)
{
    std::shared_ptr<GLCacheTexture> texture;
    {
        std::lock_guard lock(m_mutex);
        ++m_lockCount;
        // CPU writes made after the texture took the pixels are newer than anything the GPU holds.
        if (!m_cpuWrites)
            texture = m_texture.lock();
    }
    // Outside the mutex: the read-back may wait for the GL thread.
    if (texture && texture->isRenderable()) {
        Result<void> read = texture->readPixelsInto(*this);
        // A failed read-back takes back this lock's count, so the caller must not unlock.
        if (!read.ok()) {
            std::lock_guard lock(m_mutex);
            --m_lockCount;
            return read;
        }
    }
    // Only a writable lock marks CPU writes, so a later lock stops reading the older texture back
    // over the pixels.
    if (!(flags & LockReadOnly)) {
        std::lock_guard lock(m_mutex);
        m_cpuWrites = true;
    }
    return {};
}

Result<void> PixelBuffer::unlockBaseAddress(unsigned)
{
    std::lock_guard lock(m_mutex);
    if (m_lockCount == 0)
        return makeError("pixel buffer unlocked more often than locked", -6663);
    --m_lockCount;
    return {};
}

bool PixelBuffer::isLocked() const
{
    std::lock_guard lock(m_mutex);
    return m_lockCount > 0;
}

bool PixelBuffer::hasCPUWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_cpuWrites;
}

void PixelBuffer::attachRenderTexture(const std::shared_ptr<GLCacheTexture>& texture)
{
    std::lock_guard lock(m_mutex);
    m_texture = texture;
    m_cpuWrites = false;
}

void PixelBuffer::markSynchronised()
{
    std::lock_guard lock(m_mutex);
    m_cpuWrites = false;
}
