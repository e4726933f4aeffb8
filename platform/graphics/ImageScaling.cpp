/*
 * Gives back an upright copy of an Image at a requested size. imageScaledToFitUpright works out a
 * shown-size target and passes it to imageResizedUpright. That function resamples the stored
 * bitmap along its own axes and only afterwards applies the orientation, so the turn moves the
 * fewer pixels.
 */
#include "platform/graphics/ImageScaling.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapResampler.h"

Result<Image> imageResizedUpright(const Image& image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return makeError("an image cannot be resized to nothing");
    auto bitmap = image.bitmap();
    if (!bitmap)
        return bitmap.error();
    // Resize along the stored axes, then turn: the turn is an exact shuffle of the smaller bitmap.
    bool swaps = orientationSwapsAxes(image.orientation());
    const Bitmap& stored = **bitmap;
    // Width and height are shown sizes. For an axis-swapping orientation the stored bitmap is
    // resampled to height x width before turning: a 400 x 300 request becomes 300 x 400 stored,
    // and the turn makes it 400 x 300.
    int storedWidth = swaps ? height : width, storedHeight = swaps ? width : height;
    const bool resizes = storedWidth != stored.width || storedHeight != stored.height;
    // Already upright at that size: the pixels are shared, not copied.
    if (!resizes && image.orientation() == ImageOrientation::Up)
        return Image(*bitmap, ImageOrientation::Up, 1);
    if (!resizes)
        return Image(bitmapApplyingOrientation(stored, image.orientation()));
    Bitmap resized = resampleBitmap(stored, storedWidth, storedHeight);
    if (image.orientation() != ImageOrientation::Up)
        resized = bitmapApplyingOrientation(resized, image.orientation());
    return Image(std::move(resized));
}

Result<Image> imageScaledToFitUpright(const Image& image, int maxLongSide)
{
    if (image.isNull())
        return makeError("the image is null");
    int w = image.pixelWidth(), h = image.pixelHeight();
    if (orientationSwapsAxes(image.orientation()))
        std::swap(w, h);
    // The factor is capped at 1, so a picture is only ever shrunk. A 4000 x 3000 picture with
    // maxLongSide 1000 gets 0.25 and becomes 1000 x 750; with 5000 it stays 4000 x 3000.
    double factor = std::min(1.0, double(maxLongSide) / std::max(w, h));
    // A very thin side can round to 0, so each side is kept at one pixel or more. Without this,
    // imageResizedUpright would refuse the size.
    int width = std::max(1, int(std::lround(w * factor)));
    int height = std::max(1, int(std::lround(h * factor)));
    return imageResizedUpright(image, width, height);
}
