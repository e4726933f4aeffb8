/*
 * Draws pictures for views and layers. drawPicture first turns a template picture into a
 * one-colour copy that keeps its cap insets. It then nine-slices a resizable picture and draws any
 * other picture whole. placePicture gives the rectangle a content mode asks for. Failures to read
 * or draw pixels are logged, and the picture is skipped.
 */
#include "platform/ui/drawing/PictureDrawing.h"

#include "platform/foundation/Log.h"
#include "platform/ui/views/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The picture in one colour: its alpha as a mask over `tint`.
Image tinted(const Image& image, Color tint)
{
    auto bitmap = image.bitmap();
    if (!bitmap)
        return {};
    Bitmap copy = **bitmap;
    for (int y = 0; y < copy.height; ++y)
        for (int x = 0; x < copy.width; ++x) {
            uint8_t* p = copy.pixel(x, y);
            // The colour channels are the tint multiplied by the combined alpha. A pixel of alpha
            // 128 under opaque red becomes about (128, 0, 0, 128).
            double a = p[3] / 255.0 * tint.alpha;
            p[0] = uint8_t(std::lround(tint.red * a * 255));
            p[1] = uint8_t(std::lround(tint.green * a * 255));
            p[2] = uint8_t(std::lround(tint.blue * a * 255));
            p[3] = uint8_t(std::lround(a * 255));
        }
    return Image(std::move(copy), image.orientation(), image.scale());
}

void drawWhole(BitmapContext& context, const Image& image, const Rect& rect)
{
    if (auto drawn = context.drawImage(image, rect); !drawn)
        zlog::warning("a picture could not be drawn: ", drawn.error().message);
}

// A piece of an upright bitmap (pixel rectangle), as a picture of its own.
Image crop(const Bitmap& upright, int x, int y, int width, int height, double scale)
{
    Bitmap piece = Bitmap::uninitialised(width, height);
    for (int row = 0; row < height; ++row)
        std::copy_n(upright.pixel(x, y + row), size_t(width) * 4, piece.row(row));
    return Image(std::move(piece), ImageOrientation::Up, scale);
}

// Nine pieces: corners kept, edges stretched one way, the middle both ways. Each piece is cut out and drawn
// into its place, so stretching a thin strip never makes a huge picture.
void drawNineSlice(BitmapContext& context, const Image& image, const Rect& rect)
{
    auto stored = image.bitmap();
    if (!stored) {
        zlog::warning("a picture could not be drawn: ", stored.error().message);
        return;
    }
    // The orientation is applied first, so cap insets measured on the picture as shown line up
    // with the pixels that are cut.
    Bitmap upright = bitmapApplyingOrientation(**stored, image.orientation());
    double scale = image.scale();
    EdgeInsets caps = image.capInsets();
    // Converts points to pixels at the picture's scale, held within the bitmap.
    auto pixels = [&](double points, int limit) { return std::clamp(int(std::lround(points * scale)), 0, limit); };
    // For a 30-point picture at scale 2 (60 pixels) with left and right caps of 10, the columns
    // are cut at 0, 20, 40 and 60.
    int sourceX[4] = {0, pixels(caps.left, upright.width), pixels(image.size().width - caps.right, upright.width),
                      upright.width};
    int sourceY[4] = {0, pixels(caps.top, upright.height), pixels(image.size().height - caps.bottom, upright.height),
                      upright.height};
    // A middle of no pixels stretches the pixel before it.
    if (sourceX[2] <= sourceX[1] && sourceX[1] > 0)
        sourceX[1] = sourceX[2] - 1;
    if (sourceY[2] <= sourceY[1] && sourceY[1] > 0)
        sourceY[1] = sourceY[2] - 1;
    // Destination cuts apply the caps in points to the target rect. With x 0 and width 100 they
    // fall at 0, 10, 90 and 100, so the 20 middle pixels stretch over 80 points.
    double destX[4] = {rect.minX(), rect.minX() + caps.left, rect.maxX() - caps.right, rect.maxX()};
    double destY[4] = {rect.minY(), rect.minY() + caps.top, rect.maxY() - caps.bottom, rect.maxY()};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            int sw = sourceX[column + 1] - sourceX[column], sh = sourceY[row + 1] - sourceY[row];
            double dw = destX[column + 1] - destX[column], dh = destY[row + 1] - destY[row];
            // Pieces with no pixels or no room are skipped, such as the middle when the rect is
            // narrower than its caps.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                continue;
            drawWhole(context, crop(upright, sourceX[column], sourceY[row], sw, sh, scale),
                      {destX[column], destY[row], dw, dh});
        }
}

}

void drawPicture(BitmapContext& context, const Image& image, const Rect& rect, Color tint)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // tinted's result is built without cap insets, so the original caps are set again to keep
    // nine-slicing.
    Image picture = image.isTemplate() ? tinted(image, tint).resizableWithCapInsets(image.capInsets()) : image;
    // A template whose pixels cannot be read tints to null and draws nothing.
    if (picture.isNull())
        return;
    if (picture.isResizable())
        drawNineSlice(context, picture, rect);
    else
        drawWhole(context, picture, rect);
}

Rect placePicture(Size size, const Rect& bounds, ContentMode mode)
{
    switch (mode) {
    case ContentMode::ScaleToFill: return bounds;
    case ContentMode::ScaleAspectFit: return rectWithAspectRatioInsideRect(size, bounds);
    case ContentMode::ScaleAspectFill: return rectWithAspectRatioFillingRect(size, bounds);
    case ContentMode::Center:
        // Center keeps the natural size and may spill past the bounds: 20 by 10 in 0, 0, 100, 50
        // lands at 40, 20.
        return {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
    }
    // Any mode value not listed fills the bounds.
    return bounds;
}

}
