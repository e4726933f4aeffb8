/*
 * Measures, fits and draws a label's text. Setters that change the text's size request a redraw
 * and invalidate the intrinsic size. On a single line, drawnFont shrinks the font toward the width
 * when allowed. drawnText then cuts whatever still overflows, and textRect places the measured
 * result within the bounds. draw combines all three, clipped to the text's band.
 */
#include "platform/ui/views/Label.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text)
{
    m_text = std::move(text);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, the unlimited case.
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return {0, 0};
    double maxWidth = m_numberOfLines == 1 ? 0 : size.width;
    Size measured = measureText(m_text, m_font, maxWidth, m_numberOfLines);
    // Rounded up to whole points so a fractional width does not cut the last glyph.
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

Size Label::intrinsicContentSize() const { return sizeThatFits({m_numberOfLines == 1 ? 0 : bounds().width(), 0}); }

Font Label::drawnFont() const
{
    if (!m_adjustsFontSizeToFitWidth || m_numberOfLines != 1 || m_text.empty())
        return m_font;
    double width = measureText(m_text, m_font).width;
    if (width <= bounds().width() || width <= 0)
        return m_font;
    // A hair under the exact ratio: measured in the shrunk font, the text must not come out a rounding error
    // wider than the label and be cut.
    double factor = std::max(m_minimumScaleFactor, bounds().width() / width * (1 - 1e-4));
    // Example: bounds 100 wide, text 150 wide at 17 points, minimum scale 0. The factor is about
    // 0.6666, giving about 11.33 points. A larger minimum scale factor keeps the font bigger, and
    // drawnText cuts the rest.
    return m_font.withSize(m_font.pointSize() * factor);
}

std::string Label::drawnText() const
{
    const double width = bounds().width();
    if (m_numberOfLines != 1 || m_text.empty() || width <= 0)
        return m_text;
    const Font font = drawnFont();
    if (measureText(m_text, font).width <= width)
        return m_text;
    static const std::string ellipsis = "\u2026";
    // Byte offsets where each character ends, so that no character is cut in two.
    std::vector<size_t> ends;
    // UTF-8 continuation bytes have the form 10xxxxxx, so a character ends where the next byte is
    // not one. For "a" followed by the two-byte "é", ends are 1 and 3.
    for (size_t i = 1; i <= m_text.size(); ++i)
        if (i == m_text.size() || (static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    auto kept = [&](size_t characters) {
        std::string head = m_text.substr(0, characters ? ends[characters - 1] : 0);
        // Spaces before the cut are trimmed so the ellipsis follows the last word directly.
        while (!head.empty() && head.back() == ' ')
            head.pop_back();
        return head + ellipsis;
    };
    // The most characters that fit with the ellipsis.
    size_t low = 0, high = ends.size() - 1;
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (measureText(kept(middle), font).width <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return kept(low);
}

Rect Label::textRect() const
{
    Font font = drawnFont();
    Rect b = bounds();
    Size measured = measureText(drawnText(), font, m_numberOfLines == 1 ? 0 : b.width(), m_numberOfLines);
    // Clamped so the text rect never extends past the bounds.
    double width = std::min(measured.width, b.width());
    double height = std::min(measured.height, b.height());
    double x = b.x();
    if (m_textAlignment == TextAlignment::Center)
        x = b.midX() - width / 2;
    else if (m_textAlignment == TextAlignment::Right)
        x = b.maxX() - width;
    // Vertically centred; horizontal placement follows the alignment.
    return {x, b.midY() - height / 2, width, height};
}

}

namespace ui {

void Label::draw(BitmapContext& context, const Rect&)
{
    if (m_text.empty())
        return;
    const std::string shown = drawnText();
    Rect text = textRect();
    Rect b = bounds();
    // The area spans the full width so that drawText itself applies the alignment.
    Rect area{b.x(), text.y(), b.width(), text.height()};
    bool wrap = m_numberOfLines != 1;
    Font font = drawnFont();
    context.saveState();
    // The clip is the text band widened by one point on each side and one point below, so the cut
    // of a line is by the band.
    context.clipToRect({b.x() - 1, text.y(), b.width() + 2, text.height() + 1});
    // The shadow is drawn first so the text covers it.
    if (m_shadowColor)
        context.drawText(shown, area.offsetBy(m_shadowOffset.width, m_shadowOffset.height), font, *m_shadowColor,
                         m_textAlignment, wrap);
    context.drawText(shown, area, font, m_textColor, m_textAlignment, wrap);
    context.restoreState();
}

}
