/*
 * Draws pictures into a bitmap context and places them in view bounds. drawPicture tints template
 * pictures into one colour, then draws resizable ones as nine clipped pieces and the rest whole.
 * drawWhole only logs a failed draw. placePicture just computes a rect for a content mode.
 */
#include "platform/ui/PictureDrawing.h"

#include "platform/foundation/Log.h"
#include "platform/ui/View.h"

#include <algorithm>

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
            // The output is premultiplied and ignores the source colour. Pixel alpha 128 under an
            // opaque pure red tint gives a ≈ 0.502, so the pixel becomes red 128, green 0, blue 0,
            // alpha 128.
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

// Nine pieces: corners kept, edges stretched one way, the middle both ways.
void drawNineSlice(BitmapContext& context, const Image& image, const Rect& rect)
{
    Size size = image.size();
    EdgeInsets caps = image.capInsets();
    // For example, a 30-wide picture with caps of 10 on each side, drawn at x 0 and width 100,
    // gives source stops 0, 10, 20, 30 and destination stops 0, 10, 90, 100.
    double sourceX[4] = {0, caps.left, size.width - caps.right, size.width};
    double sourceY[4] = {0, caps.top, size.height - caps.bottom, size.height};
    double destX[4] = {rect.minX(), rect.minX() + caps.left, rect.maxX() - caps.right, rect.maxX()};
    double destY[4] = {rect.minY(), rect.minY() + caps.top, rect.maxY() - caps.bottom, rect.maxY()};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            double sw = sourceX[column + 1] - sourceX[column], sh = sourceY[row + 1] - sourceY[row];
            double dw = destX[column + 1] - destX[column], dh = destY[row + 1] - destY[row];
            // When the rect is smaller than the caps together, the middle strip's width goes
            // negative and that piece is left out.
            if (dw <= 0 || dh <= 0)
                continue;
            // A zero-wide source strip (the platform's one-pixel stretch) stretches its neighbouring pixel.
            double sx = sw > 0 ? dw / sw : dw / std::min(1.0, size.width);
            double sy = sh > 0 ? dh / sh : dh / std::min(1.0, size.height);
            double originX = sw > 0 ? sourceX[column] : std::clamp(sourceX[column], 0.0, size.width - 1);
            double originY = sh > 0 ? sourceY[row] : std::clamp(sourceY[row], 0.0, size.height - 1);
            // The whole picture is drawn, scaled so this piece's strip lands on its cell, and
            // clipped to that cell. In the example the middle column scales by 80 / 10 = 8 and
            // draws from x 10 − 80 = −70, 240 wide. Save and restore stop one piece's clip from
            // narrowing the next.
            context.saveState();
            context.clipToRect({destX[column], destY[row], dw, dh});
            drawWhole(context, image,
                      {destX[column] - originX * sx, destY[row] - originY * sy, size.width * sx, size.height * sy});
            context.restoreState();
        }
}

}

void drawPicture(BitmapContext& context, const Image& image, const Rect& rect, Color tint)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // The tinted copy is rebuilt from its bitmap, orientation and scale only, so the original cap
    // insets are applied again to keep a resizable template resizable.
    Image picture = image.isTemplate() ? tinted(image, tint).resizableWithCapInsets(image.capInsets()) : image;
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
    // Center keeps the picture's size: 20 by 10 in bounds centred on (50, 50) gives {40, 45, 20,
    // 10}.
    case ContentMode::Center: return {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
    }
    return bounds;
}

}
