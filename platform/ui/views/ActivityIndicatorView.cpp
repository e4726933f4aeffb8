/*
 * A spinner view sized to its style's intrinsic size, hidden and non-interactive until it is
 * started. Starting and stopping only change visibility here. Drawing paints twelve spokes whose
 * alpha rises around the circle.
 */
#include "platform/ui/views/ActivityIndicatorView.h"

#include "platform/graphics/BitmapContext.h"

#include "platform/ui/drawing/SystemColors.h"
#include <algorithm>
#include <cmath>

namespace ui {

static Color defaultColor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::Gray ? grayColor() : Color::white(1);
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : m_style(style), m_color(defaultColor(style))
{
    Size size = intrinsicContentSize();
    setFrame({0, 0, size.width, size.height});
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    m_style = style;
    // Changing the style resets the colour to that style's default.
    m_color = defaultColor(style);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While the spinner is animating it stays visible, and the new setting takes effect at the
    // next stop.
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating()
{
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
}

Size ActivityIndicatorView::intrinsicContentSize() const
{
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

}

namespace ui {

void ActivityIndicatorView::draw(BitmapContext& context, const Rect&)
{
    constexpr int spokes = 12;
    Rect b = bounds();
    Point centre = b.center();
    double outer = std::min(b.width(), b.height()) / 2;
    // Example: a 20-point view has an outer radius of 10, so 10/6, about 1.7, is raised to the
    // 2-point minimum; a 37-point view gets about 3.1.
    context.setLineWidth(std::max(2.0, outer / 6));
    context.setLineCap(LineCap::Round);
    for (int i = 0; i < spokes; ++i) {
        double angle = 2 * M_PI * i / spokes;
        // Alpha rises linearly from a quarter at spoke 0 to full at spoke 11, scaled by the
        // colour's own alpha.
        context.setStrokeColor(m_color.withAlpha(m_color.alpha * (0.25 + 0.75 * i / (spokes - 1))));
        context.beginPath();
        // Each spoke runs from 45% to 90% of half the shorter side.
        context.moveTo({centre.x + std::cos(angle) * outer * 0.45, centre.y + std::sin(angle) * outer * 0.45});
        context.lineTo({centre.x + std::cos(angle) * outer * 0.9, centre.y + std::sin(angle) * outer * 0.9});
        context.strokePath();
    }
}

}
