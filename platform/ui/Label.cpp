/*
 * A text label that measures its text with measureText, sizes itself to the rounded-up result, and
 * draws the text clipped to its bounds. Single-line labels are measured without a width limit and
 * may shrink their font to fit; other labels wrap to the width. drawnFont feeds both textRect and
 * draw, so the measured rectangle and the drawn text use the same font.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace ui {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0.
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return {0, 0};
    // A single line is measured with 0 in place of the offered width, so it does not wrap.
    double maxWidth = m_numberOfLines == 1 ? 0 : size.width;
    Size measured = measureText(m_text, m_font, maxWidth, m_numberOfLines);
    // Rounded up to whole points: 41.2 by 20.3 becomes 42 by 21.
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

Size Label::intrinsicContentSize() const { return sizeThatFits({m_numberOfLines == 1 ? 0 : bounds().width(), 0}); }

Font Label::drawnFont() const
{
    if (!m_adjustsFontSizeToFitWidth || m_numberOfLines != 1 || m_text.empty())
        return m_font;
    double width = measureText(m_text, m_font).width;
    // The check for a width of zero or less keeps the division below from dividing by zero.
    if (width <= bounds().width() || width <= 0)
        return m_font;
    // Text 200 wide in bounds 150 at 17 points gives a factor of 0.75, so 12.75 points; with a
    // minimum scale of 0.8 the factor becomes 0.8, so 13.6 points.
    double factor = std::max(m_minimumScaleFactor, bounds().width() / width);
    return m_font.withSize(m_font.pointSize() * factor);
}

Rect Label::textRect() const
{
    Font font = drawnFont();
    Rect b = bounds();
    Size measured = measureText(m_text, font, m_numberOfLines == 1 ? 0 : b.width(), m_numberOfLines);
    // The measured size is clamped to the bounds, then placed across by the alignment and centred
    // from top to bottom.
    double width = std::min(measured.width, b.width());
    double height = std::min(measured.height, b.height());
    double x = b.x();
    if (m_textAlignment == TextAlignment::Center)
        x = b.midX() - width / 2;
    else if (m_textAlignment == TextAlignment::Right)
        x = b.maxX() - width;
    return {x, b.midY() - height / 2, width, height};
}

}

namespace ui {

void Label::draw(BitmapContext& context, const Rect&)
{
    if (m_text.empty())
        return;
    Rect text = textRect();
    Rect b = bounds();
    // The area spans the full bounds width at the text's height, so drawText does the horizontal
    // alignment itself.
    Rect area{b.x(), text.y(), b.width(), text.height()};
    bool wrap = m_numberOfLines != 1;
    Font font = drawnFont();
    context.saveState();
    // The clip allows one point of slack on each side and one below the text.
    context.clipToRect({b.x() - 1, text.y(), b.width() + 2, text.height() + 1});
    // The shadow is drawn first so the text lands on top of it.
    if (m_shadowColor)
        context.drawText(m_text, area.offsetBy(m_shadowOffset.width, m_shadowOffset.height), font, *m_shadowColor,
                         m_textAlignment, wrap);
    context.drawText(m_text, area, font, m_textColor, m_textAlignment, wrap);
    context.restoreState();
}

}
