/*
 * Places and draws the thumbnails. timeOf spaces them over the movie in eighths of a second, and
 * resizeImage scales a frame, turning it a quarter for orientations 3 and 4.
 */
#include "src/Classes/TurboRecorder/TurboThumbnails.h"

#include <cmath>
#include <numbers>

namespace turbothumbnails {

// With timescale 8, i = 5 over 2.9 s gives int64_t(14.5) = 14, so 14 / 8 = 1.75 s.
MediaTime timeOf(int i, double durationSeconds) { return MediaTime::make(int64_t(i * durationSeconds), 8); }

Image resizeImage(const Image& image, InterpolationQuality quality, double rate, int64_t orientation)
{
    const double width = std::round(image.pixelWidth() * rate);
    const double height = std::round(image.pixelHeight() * rate);
    const bool quarterTurn = orientation == 3 || orientation == 4;
    BitmapContext context(quarterTurn ? Size{height, width} : Size{width, height}, false, 1);
    context.setInterpolationQuality(quality);
    if (quarterTurn) {
        // The drawing turns about the centre of the swapped context, then shifts back by half the
        // unturned image, so the drawn rect lands inside the context.
        context.translate(height / 2, width / 2);
        context.rotate(orientation == 3 ? -std::numbers::pi / 2 : std::numbers::pi / 2);
        context.translate(-width / 2, -height / 2);
    }
    (void)context.drawImage(image, Rect{0, 0, width, height});
    return context.makeImage();
}

}
