#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/views/View.h"

namespace ui {

// Draws a picture into `rect` as views draw pictures: a resizable one keeps its caps and stretches its
// middle, a template one is drawn as a shape in `tint`.
void drawPicture(BitmapContext& context, const Image& image, const Rect& rect, Color tint);

// Where a picture of `size` goes in `bounds` by content mode.
Rect placePicture(Size size, const Rect& bounds, ContentMode mode);

}
