/*
 * Pure functions with no shared state. They turn preview aspect settings, orientations and touches
 * into frames, sizes, transforms and normalised camera coordinates. Callers map the setting with
 * aspectForSetting before previewFrame and aspectSize. pointOfInterest converts a preview touch
 * for the camera.
 */
#include "src/Classes/Capture/Session/PreviewGeometry.h"

#include <numbers>

namespace previewgeometry {

Rect previewFrame(uint64_t aspectRatio, Size viewSize, const Rect& screenBounds)
{
    double ratio = 0;
    if (aspectRatio == aspect16by9)
        ratio = 16.0 / 9.0;
    else if (aspectRatio == aspect4by3)
        ratio = 4.0 / 3.0;
    else
        return screenBounds;

    const double w = viewSize.width, h = viewSize.height;
    // A view wider than ratio gets a height-bound picture h·ratio wide; otherwise it is w wide and
    // w·ratio tall. Example, 390 × 844 in 16:9: 0.46 is not above 1.78, so the size is 390 ×
    // 693.3, placed at y = 75.3.
    Size size = w / h > ratio ? Size{h * ratio, h} : Size{w, w * ratio};
    return {(w - size.width) / 2, (h - size.height) / 2, size.width, size.height};
}

Size aspectSize(uint64_t aspectRatio, Size viewBoundsSize)
{
    if (aspectRatio == aspectFull)
        return viewBoundsSize;
    if (aspectRatio == aspect16by9)
        return {16, 9};
    // Any aspect other than full and 16:9, unknown values included, gives 4 by 3.
    return {4, 3};
}

uint64_t aspectForSetting(int64_t previewAspectSetting)
{
    if (previewAspectSetting == 0)
        return aspect16by9;
    if (previewAspectSetting == 1)
        return aspect4by3;
    return aspectFull;
}

AffineTransform transformForOrientation(int64_t orientation)
{
    switch (orientation) {
    case 2: return AffineTransform::rotation(std::numbers::pi);
    case 3: return AffineTransform::rotation(std::numbers::pi / 2);
    case 4: return AffineTransform::rotation(-std::numbers::pi / 2);
    default: return AffineTransform::identity();
    }
}

AffineTransform transformBackForOrientation(int64_t orientation)
{
    // Each case undoes the matching turn of transformForOrientation, so applying both leaves a
    // view unturned.
    switch (orientation) {
    case 2: return AffineTransform::rotation(std::numbers::pi);
    case 3: return AffineTransform::rotation(-std::numbers::pi / 2);
    case 4: return AffineTransform::rotation(std::numbers::pi / 2);
    default: return AffineTransform::identity();
    }
}

double controlAngleForDeviceOrientation(ui::DeviceOrientation orientation)
{
    if (orientation == ui::DeviceOrientation::LandscapeLeft)
        return std::numbers::pi / 2;
    if (orientation == ui::DeviceOrientation::LandscapeRight)
        return -std::numbers::pi / 2;
    return 0;
}

av::VideoOrientation videoOrientationForValue(int64_t value)
{
    // Values 2 to 4 are cast unchanged, so they rely on av::VideoOrientation's numbering.
    if (value >= 2 && value <= 4)
        return av::VideoOrientation(value);
    return av::VideoOrientation::Portrait;
}

Point pointOfInterest(Point viewPoint, Size viewSize, bool mirrored, av::VideoGravity gravity,
                      std::optional<Size> aperture)
{
    const double w = viewSize.width, h = viewSize.height;
    double x = viewPoint.x;
    const double y = viewPoint.y;
    // Mirroring flips x before any mapping, so a touch lands on the sensor point it shows.
    if (mirrored)
        x = w - x;
    // The whole sensor is stretched over the view: the view's y becomes the sensor's x, and x,
    // reversed, its y. Example: (100, 200) in 400 × 800 gives (0.25, 0.75).
    if (gravity == av::VideoGravity::Resize)
        return {y / h, 1 - x / w};
    // Without a clean aperture, the aspect gravities return the centre.
    if (!aperture)
        return {0.5, 0.5};

    const double apertureRatio = aperture->height / aperture->width;
    const double viewRatio = w / h;
    double xc = 0.5, yc = 0.5;
    if (gravity == av::VideoGravity::ResizeAspect) {
        if (viewRatio > apertureRatio) {
            const double y2 = h, x2 = h * apertureRatio, bar = (w - x2) / 2;
            if (x >= bar && x <= bar + x2) {
                xc = y / y2;
                yc = 1 - (x - bar) / x2;
            }
        } else {
            const double y2 = w / apertureRatio, x2 = w, bar = (h - y2) / 2;
            if (y >= bar && y <= bar + y2) {
                xc = (y - bar) / y2;
                yc = 1 - x / x2;
            }
        }
    } else if (gravity == av::VideoGravity::ResizeAspectFill) {
        if (viewRatio > apertureRatio) {
            // Fill crops the overflow; half of it, (y2 − h) / 2, is added back so the touch is
            // measured from the uncropped edge.
            const double y2 = aperture->width * (w / aperture->height);
            xc = (y + (y2 - h) / 2) / y2;
            yc = (w - x) / w;
        } else {
            const double x2 = aperture->height * (h / aperture->width);
            yc = 1 - (x + (x2 - w) / 2) / x2;
            xc = y / h;
        }
    }
    return {xc, yc};
}

}
