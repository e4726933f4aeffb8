#include "platform/av/simulation/SceneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace scenerenderertests {

using namespace av;

namespace {

std::shared_ptr<PixelBuffer> rendered(int width, int height, float defocus)
{
    auto buffer = PixelBuffer::create(width, height, PixelFormat::BGRA32);
    SceneFrame frame;
    frame.time = 1.3;   // the disc and the square away from the picture's middle
    frame.overlay = false;
    frame.exposure.defocus = defocus;
    renderScene(*buffer, frame);
    return buffer;
}

// The box blur the renderer's defocus stands for, written the plain way: every colour byte the floored mean of
// the window along the row (ends repeated), then of the window down the column.
std::vector<uint8_t> boxBlurred(const PixelBuffer& sharp, int radius)
{
    const int width = sharp.width(), height = sharp.height(), count = 2 * radius + 1;
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4), both(rows.size());
    auto in = [&](int x, int y, int c) {
        return int(sharp.baseAddress()[size_t(y) * sharp.bytesPerRow() + size_t(x) * 4 + size_t(c)]);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int i = -radius; i <= radius; ++i)
                    sum += in(std::clamp(x + i, 0, width - 1), y, c);
                rows[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / count);
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int i = -radius; i <= radius; ++i)
                    sum += rows[(size_t(std::clamp(y + i, 0, height - 1)) * size_t(width) + size_t(x)) * 4 + size_t(c)];
                both[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / count);
            }
    return both;
}

}

// The blur is computed with running sums and a multiply in place of each division; it must give exactly the plain
// blur's bytes, for a window short enough for 32-bit arithmetic and for one that needs 64 (a 48 MP picture's).
TEST(SceneRenderer, DefocusIsExactlyTheBoxBlurOfTheSharpScene)
{
    struct Case {
        int width, height;
        float defocus;
    };
    for (auto [width, height, defocus] : {Case{320, 240, 0.3f}, Case{97, 31, 0.8f}, Case{8064, 6, 1.0f}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const int radius = int(std::lround(defocus * std::max(width, height) * 0.03));
        const std::vector<uint8_t> expected = boxBlurred(*rendered(width, height, 0), radius);
        const auto blurred = rendered(width, height, defocus);
        size_t differing = 0;
        for (int y = 0; y < height; ++y)
            differing += !std::equal(expected.begin() + std::ptrdiff_t(size_t(y) * size_t(width) * 4),
                                     expected.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(width) * 4),
                                     blurred->baseAddress() + size_t(y) * blurred->bytesPerRow());
        EXPECT_EQ(differing, 0u) << "rows differing from the plain blur";
    }
}

}
