/*
 * Builds and compares the small RGBA test images that the filter tests run through Lumio filters,
 * reading pixels straight from each image's stored bitmap.
 */
#include "tests/filters/FilterTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

Image rampPhoto(int width, int height)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &bitmap.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Each channel is a linear ramp. Red runs from 10 to 245 across x, green from 240 down
            // to 20 down y, and blue from 30 to 230 along the diagonal. For the default 24 by 16
            // photo the top-left pixel is (10, 240, 30). The max(1, ...) terms avoid dividing by
            // zero for one-pixel sizes.
            p[0] = uint8_t(10 + x * 235 / std::max(1, width - 1));
            p[1] = uint8_t(240 - y * 220 / std::max(1, height - 1));
            p[2] = uint8_t(30 + (x + y) * 200 / std::max(1, width + height - 2));
            p[3] = 255;
        }
    }
    return Image(std::move(bitmap));
}

std::array<int, 4> pixelAt(const Image& image, int x, int y)
{
    auto bitmap = image.bitmap();
    // An image with no stored bitmap reads as all zeros; x and y are not checked against the size.
    if (!bitmap)
        return {};
    const uint8_t* p = &(*bitmap)->pixels[(size_t(y) * size_t((*bitmap)->width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Image filtered(LumioOutput& filter, const Image& image) { return filter.newCGImageByFilteringCGImage(image); }

int largestDifference(const Image& a, const Image& b)
{
    auto first = a.bitmap();
    auto second = b.bitmap();
    // 256 is larger than any real channel difference, so a missing bitmap or a size mismatch fails
    // every tolerance the tests use.
    if (!first || !second || (*first)->pixels.size() != (*second)->pixels.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < (*first)->pixels.size(); ++i)
        largest = std::max(largest, std::abs(int((*first)->pixels[i]) - int((*second)->pixels[i])));
    return largest;
}
