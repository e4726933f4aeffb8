#include "platform/graphics/CairoPixels.h"

#include <cairo.h>
#include <cstdlib>

cairo_surface_t* createUnclearedSurface(int width, int height, bool opaque)
{
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    const int stride = cairo_format_stride_for_width(format, width);
    auto* data = width > 0 && height > 0 && stride > 0
        ? static_cast<unsigned char*>(std::malloc(size_t(stride) * size_t(height)))
        : nullptr;
    // An empty or impossible size, or no memory: cairo's own surface, or its error surface.
    if (!data)
        return cairo_image_surface_create(format, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(data, format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::free(data);
        return surface;
    }
    // The surface owns its memory from here: freed when cairo drops the surface.
    static cairo_user_data_key_t ownedData;
    if (cairo_surface_set_user_data(surface, &ownedData, data, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(data);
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
    for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* in = bitmap.row(y);
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < bitmap.width; ++x, in += 4)
            out[x] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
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
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* out = bitmap.row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            uint32_t p = in[x];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
            out[3] = opaque ? 255 : uint8_t(p >> 24);
        }
    }
    return bitmap;
}
