#pragma once
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"

// Image helpers: bundle images read without a cache (with the tablet variant), scaling, baking an orientation
// into the pixels, and the EXIF number of an orientation. A null Image stands for "no image".
class UIImageExt {
public:
    // The bundle's file of exactly this name (extension included), read and decoded afresh on every call;
    // null when the bundle lacks it or it does not decode.
    static Image imageNamedNC(const std::string& name, const Bundle& bundle = Bundle::main());

    // On a tablet "<name>-iPad.<extension>" when the bundle has it, else the plain name; on a phone the plain
    // name only. The caller says which device it is (ui::Device::current().isPad()).
    static Image sizedImageNamed(const std::string& name, bool isPad, const Bundle& bundle = Bundle::main());

    // Stretched to exactly `size` (points, scale 1).
    static Image imageWithImageScaledToSize(const Image& image, Size size);
    static Image scaleImageToSize(const Image& image, Size size) { return imageWithImageScaledToSize(image, size); }

    // The stored bitmap scaled to fit `size` along its own axes (aspect kept, small bitmaps enlarged), wrapped
    // again with the source's orientation at scale 1.
    static Image imageWithImageScaledWithAspectToSize(const Image& image, Size size);

    // A new upright bitmap (scale 1) showing the stored bitmap as `orientation` (0-7) displays it. Values
    // above 7 are a programming error.
    static Image imageWithImageByApplyingOrientation(const Image& image, int orientation);

    // The stored bitmap drawn through `transform` into a new bitmap of `size` (scale 1), in bitmap
    // coordinates: origin at the bottom left, y up.
    static Image imageWithImageWithSizeByApplyingTransform(const Image& image, Size size,
                                                           const AffineTransform& transform);

    // EXIF orientation number (1-8) of an orientation value (0-7); 0 for any other value.
    static int exifOrientationFromImageOrientation(int orientation);
    static int exifOrientationFromImageOrientation(ImageOrientation orientation)
    {
        return exifOrientationFromImageOrientation(int(orientation));
    }
};
