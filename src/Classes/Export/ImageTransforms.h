#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

// Scaling, turning and zooming of the pictures that become movie frames. Every result is a new upright
// picture (orientation Up, scale 1); the source is left as it is.
class ImageTransforms {
public:
    // The picture as shown, centred in a target of `target` points: fitted inside a portrait target (empty
    // bands), filling a landscape or square one (the overflow cut evenly on both sides). The drawn size is
    // rounded to whole pixels, halves away from zero.
    static Result<Image> imageByScalingProportionallyToSize(const Image& image, Size target);
    // The same without rounding the drawn size.
    static Result<Image> imageByScalingUpProportionallyToSize(const Image& image, Size target);

    // The stored bitmap, without its orientation, turned clockwise by `degrees` into the box that holds it: a
    // half turn of a picture stored upside down (orientation Down) gives it upright.
    static Result<Image> imageRotatedByDegrees(const Image& image, double degrees);

    static Result<Image> imageRotatedByRadians(const Image& image, double radians);

    // The part of the stored bitmap inside `rect` (bitmap pixels), upright at scale 1.
    static Result<Image> imageAtRect(const Image& image, const Rect& rect);
    // A quarter of the stored bitmap: 0 top left, 1 top right, 2 bottom left, 3 bottom right; any other code
    // gives the top left.
    static Result<Image> cropByType(const Image& image, int type);

    // The picture as shown, filling `target` (the overflow cut evenly), without rounding.
    static Result<Image> imageByScalingProportionallyToMinimumSize(const Image& image, Size target);
    // The picture as shown, stretched to `size`.
    static Result<Image> imageByScalingToSize(const Image& image, Size size);

    // The middle 1/factor of the picture as shown, enlarged by `factor` to the picture's own size.
    static Result<Image> imageByScalingByFactor(const Image& image, double factor);

    // The smallest whole-pixel long side a picture needs to be decoded at so that drawing it proportionally
    // into `target` never enlarges it (a JPEG can be decoded smaller than it is stored).
    static int decodeLongSideFor(Size shown, Size target);

private:
    static Result<Image> scaleProportionally(const Image& image, Size target, bool roundDrawSize);
};
