/*
 * Makes new upright pictures from a source picture by drawing it into a fresh BitmapContext:
 * proportional fitting or filling of a frame, plain stretching, zooming, turning and cutting out
 * parts of the stored bitmap. Each operation works out one target rectangle, or a translate and
 * rotate, and hands it to the shared helper that draws once and makes the image. decodeLongSideFor
 * uses the same fit-or-fill factor as the proportional scalers, so a picture decoded at that long
 * side is never enlarged by them.
 */
#include "src/Classes/Export/ImageTransforms.h"

#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A square target is not portrait, so it is filled rather than fitted.
bool isPortrait(Size target) { return target.height > target.width; }

// A portrait frame shows the whole picture; a landscape or square one is filled.
double proportionalFactor(Size shown, Size target)
{
    // Example: shown 4000x3000 into a 1080x1920 portrait frame gives factors 0.27 and 0.64, and
    // the minimum draws it at 1080x810. Into a 1920x1080 frame the factors are 0.48 and 0.36, and
    // the maximum draws it at 1920x1440.
    const double widthFactor = target.width / shown.width;
    const double heightFactor = target.height / shown.height;
    return isPortrait(target) ? std::min(widthFactor, heightFactor) : std::max(widthFactor, heightFactor);
}

Result<Image> drawn(BitmapContext& context, const Image& image, const Rect& rect)
{
    // A failed draw returns its error, and no image is made from a half-drawn context.
    if (Result<void> done = context.drawImage(image, rect); !done)
        return done.error();
    return context.makeImage();
}

}

Result<Image> ImageTransforms::imageByScalingProportionallyToSize(const Image& image, Size target)
{
    return scaleProportionally(image, target, true);
}

Result<Image> ImageTransforms::imageByScalingUpProportionallyToSize(const Image& image, Size target)
{
    return scaleProportionally(image, target, false);
}

// Both public proportional scalers end here; they differ only in whether the drawn size is
// rounded.
Result<Image> ImageTransforms::scaleProportionally(const Image& image, Size target, bool roundDrawSize)
{
    // Rejects a null picture or an empty target before any division by the target's sides.
    if (image.isNull() || target.width <= 0 || target.height <= 0)
        return makeError("nothing to scale");
    const Size shown = image.size();
    Rect rect{0, 0, target.width, target.height};
    // A picture already the target's size is drawn over the whole frame with no factor.
    if (shown != target) {
        const double factor = proportionalFactor(shown, target);
        double width = shown.width * factor, height = shown.height * factor;
        if (roundDrawSize) {
            width = std::round(width);
            height = std::round(height);
        }
        // Drawn at its own size, centred, so a picture wider or taller than the frame is cut or banded evenly.
        rect = Rect{(target.width - width) / 2, (target.height - height) / 2, width, height};
    }
    BitmapContext context(target);
    // Down to half size, bilinear sampling loses nothing visible and costs a fraction of the high-quality
    // filter; pictures are decoded at most twice the frame's size, so frames take this road.
    const double shownLong = std::max(shown.width, shown.height) * image.scale();
    // Example: a picture whose long side is 2000 pixels, drawn with a long side of 1920, passes
    // the test (1920 >= 1000) and gets low quality. A 4000-pixel picture drawn at 1920 fails it,
    // and its quality stays as the context sets it.
    if (std::max(rect.width(), rect.height()) >= shownLong / 2)
        context.setInterpolationQuality(InterpolationQuality::Low);
    return drawn(context, image, rect);
}

Result<Image> ImageTransforms::imageRotatedByDegrees(const Image& image, double degrees)
{
    if (image.isNull())
        return makeError("nothing to turn");
    const double radians = degrees * std::numbers::pi / 180;
    const double width = image.pixelWidth(), height = image.pixelHeight();
    // The box of the turned picture, as the frame of a turned view of the picture's size.
    const double cosine = std::fabs(std::cos(radians)), sine = std::fabs(std::sin(radians));
    // Example: 400x300 turned 30 degrees gives cosine 0.866 and sine 0.5, so the box is 496x460.
    // At 90 degrees the box is 300x400, because rounding absorbs the tiny cosine.
    const Size box{std::round(width * cosine + height * sine), std::round(width * sine + height * cosine)};
    BitmapContext context(box);
    // Moving the origin to the box's centre before rotating, and drawing the bitmap centred on it,
    // turns the picture about its middle.
    context.translate(box.width / 2, box.height / 2);
    context.rotate(radians);
    return drawn(context, image.withOrientation(ImageOrientation::Up, 1), Rect{-width / 2, -height / 2, width, height});
}

Result<Image> ImageTransforms::imageRotatedByRadians(const Image& image, double radians)
{
    return imageRotatedByDegrees(image, radians * 180 / std::numbers::pi);
}

Result<Image> ImageTransforms::imageAtRect(const Image& image, const Rect& rect)
{
    const Rect stored{0, 0, double(image.pixelWidth()), double(image.pixelHeight())};
    // Example: in a 4000x3000 bitmap, rect {3000, 2000, 2000, 2000} is clipped to {3000, 2000,
    // 1000, 1000}. The whole bitmap is then drawn at (-3000, -2000), so that part lands at the
    // context's origin.
    const Rect part = rect.intersection(stored);
    if (image.isNull() || part.width() < 1 || part.height() < 1)
        return makeError("no part of the picture there");
    BitmapContext context(part.size);
    return drawn(context, image.withOrientation(ImageOrientation::Up, 1),
                 Rect{-part.x(), -part.y(), stored.width(), stored.height()});
}

Result<Image> ImageTransforms::cropByType(const Image& image, int type)
{
    const double width = image.pixelWidth() / 2.0, height = image.pixelHeight() / 2.0;
    // Example: 4000x3000 with type 3 gives origin (2000, 1500) and a 2000x1500 part. An odd side
    // is halved to a fraction, and imageAtRect clips it.
    const Point origin = type == 1 ? Point{width, 0}
        : type == 2                ? Point{0, height}
        : type == 3                ? Point{width, height}
                                   : Point{0, 0};
    return imageAtRect(image, Rect{origin.x, origin.y, width, height});
}

Result<Image> ImageTransforms::imageByScalingProportionallyToMinimumSize(const Image& image, Size target)
{
    if (image.isNull() || target.width <= 0 || target.height <= 0)
        return makeError("nothing to scale");
    const Size shown = image.size();
    Rect rect{0, 0, target.width, target.height};
    if (shown != target) {
        // Always the larger factor, so the target is filled whatever its shape.
        const double factor = std::max(target.width / shown.width, target.height / shown.height);
        const double width = shown.width * factor, height = shown.height * factor;
        rect = Rect{(target.width - width) / 2, (target.height - height) / 2, width, height};
    }
    BitmapContext context(target);
    return drawn(context, image, rect);
}

Result<Image> ImageTransforms::imageByScalingToSize(const Image& image, Size size)
{
    if (image.isNull() || size.width <= 0 || size.height <= 0)
        return makeError("nothing to scale");
    BitmapContext context(size);
    return drawn(context, image, Rect{0, 0, size.width, size.height});
}

Result<Image> ImageTransforms::imageByScalingByFactor(const Image& image, double factor)
{
    if (image.isNull() || factor <= 0)
        return makeError("nothing to zoom");
    const Size shown = image.size();
    BitmapContext context(shown);
    const double width = shown.width * factor, height = shown.height * factor;
    // Example: 1000x800 with factor 2 is drawn at 2000x1600 from (-500, -400), so the middle
    // 500x400 fills the frame. A factor of 0.5 instead leaves bands around a 500x400 copy.
    return drawn(context, image, Rect{(shown.width - width) / 2, (shown.height - height) / 2, width, height});
}

int ImageTransforms::decodeLongSideFor(Size shown, Size target)
{
    if (shown.width <= 0 || shown.height <= 0)
        return 0;
    // The factor is capped at 1, so the decode never asks for more than the stored size. Example:
    // 4000x3000 for a 1920x1080 frame gives ceil(4000 * 0.48) = 1920.
    const double factor = std::min(1.0, proportionalFactor(shown, target));
    return int(std::ceil(std::max(shown.width, shown.height) * factor));
}
