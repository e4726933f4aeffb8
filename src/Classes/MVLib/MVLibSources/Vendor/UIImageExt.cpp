/*
 * Image helpers built on BitmapContext. The scaling and transforming functions draw into a new
 * context of the wanted size and return that context's image, so each result is a fresh bitmap.
 * Failures are logged and answered with a null Image, which the aspect and orientation helpers
 * also return for null input.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include <cmath>
#include <filesystem>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/LargestPhoto.h"

Image UIImageExt::imageNamedNC(const std::string& name, const Bundle& bundle)
{
    auto path = bundle.pathForResource(name, "");
    if (!path)
        return {};
    auto data = files::readFile(*path, largestPhotoBytes);
    // A read error is carried into the image result, so one warning covers both a failed read and
    // a failed decode.
    auto image = data ? Image::decode(*data) : Result<Image>(data.error());
    if (!image) {
        zlog::warning("bundle image ", name, " not loaded: ", image.error().message);
        return {};
    }
    return *image;
}

Image UIImageExt::sizedImageNamed(const std::string& name, bool isPad, const Bundle& bundle)
{
    if (isPad) {
        std::filesystem::path file(name);
        std::string extension = file.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        // "icons/star.png" gives "icons/star-iPad.png". A bare "star.png" has an empty parent,
        // which gives "star-iPad.png".
        std::string variant = (file.parent_path() / file.stem()).string() + "-iPad." + extension;
        if (Image image = imageNamedNC(variant, bundle))
            return image;
    }
    return imageNamedNC(name, bundle);
}

Image UIImageExt::imageWithImageScaledToSize(const Image& image, Size size)
{
    BitmapContext context(size);
    if (auto drawn = context.drawImage(image, {{0, 0}, size}); !drawn) {
        zlog::warning("image not scaled: ", drawn.error().message);
        return {};
    }
    return context.makeImage();
}

Image UIImageExt::imageWithImageScaledWithAspectToSize(const Image& image, Size size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    // Sizes of the stored bitmap, not of the turned picture.
    Image stored = image.withOrientation(ImageOrientation::Up);
    Size storedSize = stored.size();
    // The larger ratio wins so that both sides fit. A 400×200 bitmap into 100×100 has ratios 4 and
    // 2, so the divisor is 4 and the result is 100×50. A 50×50 bitmap has divisor 0.5 and grows to
    // 100×100.
    double divisor =
        std::max(double(float(storedSize.width / size.width)), double(float(storedSize.height / size.height)));
    Image scaled = imageWithImageScaledToSize(stored, {storedSize.width / divisor, storedSize.height / divisor});
    return scaled.withOrientation(image.orientation(), 1);
}

Image UIImageExt::imageWithImageByApplyingOrientation(const Image& image, int orientation)
{
    ZASSERT(orientation >= 0 && orientation <= 7, "Orientation out of range");
    if (image.isNull() || orientation < 0 || orientation > 7)
        return {};
    // Redrawing the displayed picture at its displayed size bakes the turn into the pixels: a
    // 400×300 bitmap whose orientation turns it a quarter gives an upright 300×400 one.
    Image shown = image.withOrientation(ImageOrientation(orientation), 1);
    return imageWithImageScaledToSize(shown, shown.size());
}

Image UIImageExt::imageWithImageWithSizeByApplyingTransform(const Image& image, Size size,
                                                            const AffineTransform& transform)
{
    BitmapContext context(size);
    // Translating and then flipping y turns the y-down drawing space into y-up bitmap coordinates
    // before the caller's transform applies.
    context.translate(0, size.height);
    context.scaleBy(1, -1);
    context.concatTransform(transform);
    // Drawn in y-up coordinates, the bitmap's first row belongs at the top of its rectangle: mirrored top to
    // bottom against the y-down drawing.
    Image bitmap = image.withOrientation(ImageOrientation::DownMirrored, 1);
    // The rectangle uses pixel sizes, not point sizes, so the source is drawn at its full pixel
    // dimensions.
    if (auto drawn = context.drawImage(bitmap, {0, 0, double(image.pixelWidth()), double(image.pixelHeight())});
        !drawn) {
        zlog::warning("image not transformed: ", drawn.error().message);
        return {};
    }
    return context.makeImage();
}

int UIImageExt::exifOrientationFromImageOrientation(int orientation)
{
    if (orientation < 0 || orientation > 7)
        return 0;
    return exifOrientationNumber(ImageOrientation(orientation));
}
