/*
 * Draws a widget's text tree into a bitmap. A rounded rectangle of tertiary fill covers the whole
 * size, then each line is centred across, in a vertical stack that is itself centred in the
 * height.
 */
#include "platform/services/widgets/WidgetRendering.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Font.h"

namespace widgetkit {

namespace {

constexpr double cornerRadius = 21.7;
constexpr double stackSpacing = 8;
constexpr double bodyPointSize = 17;
// The tertiary system fill over the home screen's light background.
const Color tertiaryFill = Color::rgba(0.93, 0.93, 0.94);
const Color label = Color::black();

}

Image renderWidget(const TextTree& view, Size size, double scale)
{
    BitmapContext context(size, false, scale);
    context.beginPath();
    context.addRoundedRect({0, 0, size.width, size.height}, cornerRadius);
    context.setFillColor(tertiaryFill);
    context.fillPath();

    const Font font = Font::systemFont(bodyPointSize);
    const double lines = double(view.lines.size());
    // Two lines of height 20 in the 170-point square: 2 × 20 + 1 × 8 = 48, top = (170 − 48) / 2 =
    // 61, so the lines start at 61 and 89. With no lines the height is 0 and no text is drawn.
    const double stackHeight = lines * font.lineHeight() + std::max(0.0, lines - 1) * stackSpacing;
    double top = (size.height - stackHeight) / 2;
    for (const std::string& line : view.lines) {
        context.drawText(line, {0, top, size.width, font.lineHeight()}, font, label, TextAlignment::Center);
        top += font.lineHeight() + stackSpacing;
    }
    return context.makeImage();
}

}
