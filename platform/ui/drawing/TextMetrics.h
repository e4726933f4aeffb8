#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Font.h"

#include <string>

namespace ui {

// The size `text` takes in `font`, wrapped at `maxWidth` (0: no wrapping) and cut to `maxLines` lines
// (0: any number); explicit line breaks always break.
Size measureText(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);

}
