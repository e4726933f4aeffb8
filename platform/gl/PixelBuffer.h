#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Result.h"

class GLCacheTexture;

enum class PixelFormat {
    BGRA32,                      // one plane, 4 bytes a pixel: blue, green, red, alpha
    BiPlanarYCbCr420FullRange,   // plane 0: Y, a byte a pixel; plane 1: CbCr pairs at half width and height
};

// A picture in CPU memory, as the platform's Core Video pixel buffers: planes with their own bytes per row (rows
// aligned to 64 bytes), a base address valid while locked, shared ownership. A texture made from it through a
// GLTextureCache uploads its pixels; while such a texture lives, locking the buffer first reads the texture's
// pixels back into it, so the buffer shows what was rendered into the texture.
class PixelBuffer {
public:
    static constexpr size_t rowAlignment = 64;
    enum LockFlags : unsigned { LockReadOnly = 1 };

    static Result<std::shared_ptr<PixelBuffer>> create(int width, int height, PixelFormat format);

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool isPlanar() const { return m_planes.size() > 1; }
    size_t planeCount() const { return m_planes.size(); }
    int widthOfPlane(size_t plane) const { return m_planes.at(plane).width; }
    int heightOfPlane(size_t plane) const { return m_planes.at(plane).height; }
    size_t bytesPerRowOfPlane(size_t plane) const { return m_planes.at(plane).bytesPerRow; }
    size_t bytesPerRow() const { return bytesPerRowOfPlane(0); }
    size_t dataSize() const { return m_data.size(); }

    // Locks may nest; each lock is matched by an unlock with the same flags.
    Result<void> lockBaseAddress(unsigned flags = 0);
    Result<void> unlockBaseAddress(unsigned flags = 0);
    bool isLocked() const;

    uint8_t* baseAddress() { return baseAddressOfPlane(0); }
    uint8_t* baseAddressOfPlane(size_t plane) { return m_data.data() + m_planes.at(plane).offset; }
    const uint8_t* baseAddressOfPlane(size_t plane) const { return m_data.data() + m_planes.at(plane).offset; }

    // Whether the CPU may have written the pixels (a lock without LockReadOnly) since a texture last took them:
    // then a new texture uploads them, and a lock does not read the older texture back over them.
    bool hasCPUWrites() const;

private:
    struct Plane {
        int width = 0;
        int height = 0;
        size_t bytesPerRow = 0;
        size_t offset = 0;
    };
    PixelBuffer(int width, int height, PixelFormat format, std::vector<Plane> planes, size_t size);

    friend class GLTextureCache;
    friend class GLCacheTexture;
    void attachRenderTexture(const std::shared_ptr<GLCacheTexture>& texture);
    void markSynchronised();

    int m_width;
    int m_height;
    PixelFormat m_format;
    std::vector<Plane> m_planes;
    std::vector<uint8_t> m_data;

    mutable std::mutex m_mutex;   // guards the fields below
    int m_lockCount = 0;
    bool m_cpuWrites = false;
    std::weak_ptr<GLCacheTexture> m_texture;   // the newest texture made from the buffer
};
