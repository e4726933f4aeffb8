#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/graphics/ImageOrientation.h"
#include "platform/graphics/PictureMemory.h"

// An allocator whose containers leave the elements they add without a value of their own, so that a buffer
// about to be written whole is not first filled with zeros: for a full-size picture that is a pass over tens
// of megabytes (and the page faults of fresh memory) for nothing. Picture-sized blocks are reused
// (picturememory), so the next picture of the same size does not fault its memory in again.
template<typename T>
struct UninitialisedAllocator : std::allocator<T> {
    using value_type = T;
    template<typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template<typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t count)
    {
        if (count > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(picturememory::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { picturememory::release(block, count * sizeof(T)); }
    template<typename U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    template<typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// Pixels of a picture: 8-bit RGBA in memory order R, G, B, A, alpha premultiplied, rows top to bottom with
// no padding (stride = width * 4).
struct Bitmap {
    int width = 0;
    int height = 0;
    PixelBytes pixels;

    Bitmap() = default;
    // Transparent black.
    Bitmap(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    // Pixels left unset, for a maker that writes every one of them.
    static Bitmap uninitialised(int w, int h)
    {
        Bitmap bitmap;
        bitmap.width = w;
        bitmap.height = h;
        bitmap.pixels.resize(size_t(w) * size_t(h) * 4);
        return bitmap;
    }

    size_t stride() const { return size_t(width) * 4; }
    uint8_t* row(int y) { return pixels.data() + size_t(y) * stride(); }
    const uint8_t* row(int y) const { return pixels.data() + size_t(y) * stride(); }
    uint8_t* pixel(int x, int y) { return row(y) + size_t(x) * 4; }
    const uint8_t* pixel(int x, int y) const { return row(y) + size_t(x) * 4; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

using BitmapRef = std::shared_ptr<const Bitmap>;

// The bitmap as it is shown under `orientation`, turned into an upright bitmap (an exact pixel shuffle).
Bitmap bitmapApplyingOrientation(const Bitmap& source, ImageOrientation orientation);

// Straight alpha to premultiplied and back, in place.
void premultiplyAlpha(Bitmap& bitmap);
void unpremultiplyAlpha(Bitmap& bitmap);
bool bitmapIsOpaque(const Bitmap& bitmap);
