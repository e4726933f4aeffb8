/*
 * Runs libvips inside this process as the benchmarks' comparison peer. startVips must run before
 * the other calls: it starts the library and turns the operation cache off. vipsPicture and
 * vipsMatrix build input pictures, and timeVips times one operation until its whole result is in
 * memory. Any libvips failure prints libvips' error buffer and ends the process with status 1.
 */
#include "bench/lumio/VipsPeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace kernelbench {

namespace {

[[noreturn]] void vipsFailed(const char* what)
{
    // vips_error_buffer holds libvips' own account of the last failure, so the message says why as
    // well as what.
    std::fprintf(stderr, "%s: libvips failed: %s\n", what, vips_error_buffer());
    std::exit(1);
}

}

void startVips(const char* programName)
{
    if (VIPS_INIT(programName) != 0)
        vipsFailed("starting libvips");
    // A repeated call would otherwise come back from the cache without computing anything.
    vips_cache_set_max(0);
}

VipsImage* vipsPicture(const Bitmap& bitmap)
{
    // The pixels are copied, so the picture does not depend on the bitmap staying alive.
    VipsImage* picture = vips_image_new_from_memory_copy(bitmap.pixels.data(), bitmap.pixels.size(), bitmap.width,
                                                         bitmap.height, 4, VIPS_FORMAT_UCHAR);
    if (!picture)
        vipsFailed("loading the picture");
    return picture;
}

VipsImage* vipsMatrix(int width, int height, std::initializer_list<double> values)
{
    VipsImage* matrix = vips_image_new_matrix_from_array(width, height, values.begin(), int(values.size()));
    if (!matrix)
        vipsFailed("making a matrix");
    return matrix;
}

double timeVips(const char* name, const VipsCall& call, VipsImage* picture)
{
    const auto start = std::chrono::steady_clock::now();
    VipsImage* out = nullptr;
    if (call(picture, &out) != 0 || !out)
        vipsFailed(name);
    size_t size = 0;
    // libvips only plans work until something asks for pixels, so writing the result out is what
    // makes the timed span cover the computation.
    void* pixels = vips_image_write_to_memory(out, &size);
    // The clock stops before the result is unreffed and freed, so that cleanup stays out of the
    // figure.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_object_unref(out);
    if (!pixels)
        vipsFailed(name);
    g_free(pixels);
    // Written as !(seconds > 0), the test also rejects a NaN figure.
    if (!(seconds > 0) || size == 0) {
        std::fprintf(stderr, "%s: the vips figure is %.6f s for %zu bytes: the peer measured nothing\n", name, seconds,
                     size);
        std::exit(1);
    }
    return seconds;
}

}
