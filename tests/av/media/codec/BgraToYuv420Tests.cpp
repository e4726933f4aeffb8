#include "platform/av/media/codec/BgraToYuv420.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bgratoyuv420tests {

using namespace av;

namespace {

struct Rgb {
    int r, g, b;
};

// BT.601 in floating point: the JPEG form, or scaled to video range (Y 16 to 235, Cb and Cr 16 to 240).
int lumaOf(Rgb c, bool full)
{
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    return int(std::lround(full ? y : 16 + y * 219 / 255));
}
int chromaOf(double centred, bool full)
{
    return std::clamp(int(std::lround(128 + (full ? centred : centred * 224 / 255))), 0, 255);
}
int cbOf(Rgb c, bool full) { return chromaOf(-0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b, full); }
int crOf(Rgb c, bool full) { return chromaOf(0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b, full); }
}

// A 5 x 3 picture, odd both ways: columns 0 to 3 of rows 0 and 1 in one colour, column 4 in another, row 2 in a
// third. Chroma block (2, 0) holds column 4 alone and the blocks of row 1 hold row 2 alone, so each shows one
// colour exactly; saturated blue and red reach the top of the chroma range.
TEST(BgraToYuv420, MatchesTheFormulaOfEitherRangePerPixelAndPerBlockUpToOddEdges)
{
    const std::vector<std::vector<Rgb>> cases = {
        {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}},
        {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}},
        {{200, 150, 100}, {10, 60, 240}, {250, 250, 0}},
    };
    const int width = 5, height = 3;
    for (const bool full : {true, false})
        for (const auto& colours : cases) {
            const Rgb body = colours[0], edge = colours[1], bottom = colours[2];
            auto colourAt = [&](int x, int y) { return y == 2 ? bottom : x == 4 ? edge : body; };
            std::vector<uint8_t> bgra(size_t(width) * height * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const Rgb c = colourAt(x, y);
                    uint8_t* p = bgra.data() + (size_t(y) * width + size_t(x)) * 4;
                    p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r), p[3] = 255;
                }
            std::vector<uint8_t> luma(size_t(width) * height, 0), cb(3 * 2, 0), cr(3 * 2, 0);
            uint8_t* const planes[3] = {luma.data(), cb.data(), cr.data()};
            const int strides[3] = {width, 3, 3};
            convertBgraToYuv420(bgra.data(), size_t(width) * 4, width, height, full, planes, strides);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    EXPECT_NEAR(luma[size_t(y) * width + size_t(x)], lumaOf(colourAt(x, y), full), 1)
                        << x << "," << y << " full " << full;
            const Rgb single[] = {body, edge, bottom};
            const size_t blocks[] = {0, 2, 3};   // (0, 0) all body, (2, 0) the edge column alone, (0, 1) the bottom row
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(cb[blocks[k]], cbOf(single[k], full), 1) << "block " << blocks[k];
                EXPECT_NEAR(cr[blocks[k]], crOf(single[k], full), 1) << "block " << blocks[k];
            }
        }
}

}
