#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/ui/Font.h"

#include <memory>
#include <string>

class Image;

namespace ui {

// What views need to know of text and pictures to lay themselves out.

// The size `text` takes in `font`, wrapped at `maxWidth` (0: no wrapping) and cut to `maxLines` lines
// (0: any number); explicit line breaks always break.
Size measureText(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
// The height of one line of `font`.
double lineHeight(const Font& font);
// A picture's size in points (its pixels over its scale, turned by its orientation).
Size imagePointSize(const Image& image);

}
