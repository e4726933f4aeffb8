/*
 * Converts among the platform's orientation values, EXIF orientation numbers and the transform
 * from shown to stored pixel coordinates.
 */
#include "platform/graphics/ImageOrientation.h"

bool orientationSwapsAxes(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored: return true;
    default: return false;
    }
}

// The EXIF numbers do not follow the enum's order: Left (2) becomes EXIF 8 and Right (3) becomes
// EXIF 6.
int exifOrientationNumber(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up: return 1;
    case ImageOrientation::UpMirrored: return 2;
    case ImageOrientation::Down: return 3;
    case ImageOrientation::DownMirrored: return 4;
    case ImageOrientation::LeftMirrored: return 5;
    case ImageOrientation::Right: return 6;
    case ImageOrientation::RightMirrored: return 7;
    case ImageOrientation::Left: return 8;
    }
    return 1;
}

// Inverts exifOrientationNumber for 1 to 8; any other number, such as 0 or 9, gives Up.
ImageOrientation imageOrientationFromExif(int exifNumber)
{
    switch (exifNumber) {
    case 2: return ImageOrientation::UpMirrored;
    case 3: return ImageOrientation::Down;
    case 4: return ImageOrientation::DownMirrored;
    case 5: return ImageOrientation::LeftMirrored;
    case 6: return ImageOrientation::Right;
    case 7: return ImageOrientation::RightMirrored;
    case 8: return ImageOrientation::Left;
    default: return ImageOrientation::Up;
    }
}

// For Right on a stored 4000 x 3000 bitmap, shown point (x, y) maps to stored (y, 3000 - x): the
// shown top-left (0, 0) comes from the stored bottom-left (0, 3000), and one step right in the
// shown picture is one step up in the bitmap.
AffineTransform displayToStoredTransform(ImageOrientation orientation, double w, double h)
{
    // Columns (a, b), (c, d): where one step right and one step down in the shown picture go in the bitmap.
    switch (orientation) {
    case ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
    case ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
    case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
    case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
    case ImageOrientation::Right: return {0, -1, 1, 0, 0, h};
    case ImageOrientation::Left: return {0, 1, -1, 0, w, 0};
    case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
    case ImageOrientation::RightMirrored: return {0, -1, -1, 0, w, h};
    }
    return {};
}
