#include "platform/graphics/CairoPixels.h"

#include <bit>
#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/graphics/PictureMemory.h"

namespace {

// A bitmap's R, G, B, A bytes read as one word on this little-endian machine, and cairo's native-endian ARGB word,
// differ only in where red and blue sit: whole rows are turned over with word operations the compiler vectorises.
static_assert(std::endian::native == std::endian::little);

void swapRedAndBlue(const uint8_t* in, uint8_t* out, int width, uint32_t alphaMask)
{
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        uint32_t p;
        std::memcpy(&p, in, 4);
        p = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16 | alphaMask;
        std::memcpy(out, &p, 4);
    }
}

// A drawing surface's pixels, from the picture memory so that the next surface of the size reuses them.
struct SurfaceMemory {
    size_t bytes;
    unsigned char* data;
};

void releaseSurfaceMemory(void* memory)
{
    auto* owned = static_cast<SurfaceMemory*>(memory);
    picturememory::release(owned->data, owned->bytes);
    delete owned;
}

}

cairo_surface_t* createUnclearedSurface(int width, int height, bool opaque)
{
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    const int stride = cairo_format_stride_for_width(format, width);
    // An empty or impossible size: cairo's own surface, or its error surface.
    if (width <= 0 || height <= 0 || stride <= 0)
        return cairo_image_surface_create(format, width, height);
    auto* owned = new SurfaceMemory{size_t(stride) * size_t(height), nullptr};
    try {
        owned->data = static_cast<unsigned char*>(picturememory::allocate(owned->bytes));
    } catch (const std::bad_alloc&) {
        delete owned;
        return cairo_image_surface_create(format, width, height);
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(owned->data, format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        releaseSurfaceMemory(owned);
        return surface;
    }
    // The surface owns its memory from here: given back when cairo drops the surface.
    static cairo_user_data_key_t ownedData;
    if (cairo_surface_set_user_data(surface, &ownedData, owned, releaseSurfaceMemory) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        releaseSurfaceMemory(owned);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

cairo_surface_t* createCairoSurface(const Bitmap& bitmap)
{
    // Every pixel is written below.
    cairo_surface_t* surface = createUnclearedSurface(bitmap.width, bitmap.height, false);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height; ++y)
        swapRedAndBlue(bitmap.row(y), data + size_t(y) * size_t(stride), bitmap.width, 0);
    cairo_surface_mark_dirty(surface);
    return surface;
}

Bitmap bitmapFromCairoSurface(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    Bitmap bitmap = Bitmap::uninitialised(width, height);
    for (int y = 0; y < height; ++y)
        swapRedAndBlue(data + size_t(y) * size_t(stride), bitmap.row(y), width, opaque ? 0xFF000000u : 0);
    return bitmap;
}
