#include "platform/ui/drawing/Renderer.h"
#include "src/Classes/TurboPreview/DoughnutProgressView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace doughnutprogressviewtests {

// The ring fills clockwise from the top by the fraction done: a quarter done colours the ring from twelve to
// three o'clock, and past that only its faint track shows.
TEST(DoughnutProgressView, FillsClockwiseFromTheTopByTheFractionDone)
{
    DoughnutProgressView ring(Rect{0, 0, 100, 100});
    ring.setLineWidthFraction(0.15);
    ring.setPercentage(0.25);
    EXPECT_EQ(ring.textLabel().text(), "25%");
    const Image picture = ui::Renderer::renderView(ring, 1);
    const Bitmap& pixels = **picture.bitmap();
    // A point in the middle of the ring's width at an angle clockwise from twelve o'clock.
    auto pixelAt = [&](double degrees) {
        const double angle = -std::numbers::pi / 2 + degrees * std::numbers::pi / 180;
        const double r = 50 - 50 * 0.15 / 2;
        return pixels.pixel(int(50 + r * std::cos(angle)), int(50 + r * std::sin(angle)));
    };
    for (double done : {10.0, 45.0, 80.0}) {
        const uint8_t* pixel = pixelAt(done);
        EXPECT_TRUE(pixel[2] > 200 && pixel[0] < 100) << done;   // the ring's blue
    }
    for (double left : {100.0, 180.0, 270.0, 350.0}) {
        const uint8_t* pixel = pixelAt(left);
        EXPECT_TRUE(pixel[3] > 0 && pixel[3] < 128 && pixel[0] == pixel[2]) << left;   // the faint white track
    }
}

}
