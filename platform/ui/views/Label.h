#pragma once
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/views/View.h"

#include <optional>
#include <string>

namespace ui {

// Text in a font and colour, on one line or wrapped over several, centred vertically in the label.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment alignment) { m_textAlignment = alignment; }
    // 0 means as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    std::optional<Color> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color> color) { m_shadowColor = color; }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) { m_shadowOffset = offset; }
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSizeToFitWidth = adjusts; }
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor) { m_minimumScaleFactor = factor; }

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // Where the text is drawn within the bounds, and in which font (shrunk to fit when allowed).
    Rect textRect() const;
    Font drawnFont() const;
    // The text as drawn: on one line too narrow for it, cut at a whole character with an ellipsis at its end.
    std::string drawnText() const;
    void draw(BitmapContext& context, const Rect& rect) override;

private:
    std::string m_text;
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    TextAlignment m_textAlignment = TextAlignment::Left;
    int m_numberOfLines = 1;
    std::optional<Color> m_shadowColor;
    Size m_shadowOffset{0, -1};
    bool m_adjustsFontSizeToFitWidth = false;
    double m_minimumScaleFactor = 0;
};

}
