/*
 * Measures text by laying it out with TextLayout at the wrap width. Empty text is {0, 0}, and a
 * layout longer than the line limit is measured over its kept lines only.
 */
#include "platform/ui/drawing/TextMetrics.h"

#include "platform/graphics/TextLayout.h"

#include <algorithm>

namespace ui {

Size measureText(const std::string& text, const Font& font, double maxWidth, int maxLines)
{
    if (text.empty())
        return {0, 0};
    TextLayout layout = TextLayout::make(text, font, maxWidth);
    size_t lines = layout.lines.size();
    if (maxLines > 0 && lines > size_t(maxLines)) {
        lines = size_t(maxLines);
        double widest = 0;
        for (size_t i = 0; i < lines; ++i)
            widest = std::max(widest, layout.lines[i].width);
        // The width is the widest kept line, and the height is the font's line height times the
        // kept lines; for example, 5 lines cut to 2 at line height 20 give 40.
        return {widest, font.lineHeight() * double(lines)};
    }
    return layout.size;
}

}
