#pragma once
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <string>

namespace ui {

// The platform's symbol pictures the screens name ("gearshape", "bolt.fill" ...), drawn here as simple line
// art at `pointSize` in regular weight (a ".fill" name of line art drawn heavier), as template pictures (views
// draw them in their tint). A name not drawn here gives a null picture and a log line.
Image systemSymbolImage(const std::string& name, double pointSize);

// Draws a symbol into `rect` in the context's stroke and fill colours, lines `lineWidth` points wide; false
// for a name not drawn here (a ".fill" name is the plain one).
bool drawSymbol(BitmapContext& context, const std::string& name, const Rect& rect, double lineWidth);

}
