/*
 * Draws a progress ring: a faint full circle as the track, and a blue arc from the top for the
 * fraction done. A label filling the view shows the rounded percentage, and setPercentage updates
 * both and asks for a redraw.
 */
#include "src/Classes/TurboPreview/DoughnutProgressView.h"

#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

DoughnutProgressView::DoughnutProgressView(const Rect& frame) : View(frame), m_textLabel(std::make_shared<ui::Label>())
{
    setBackgroundColor(Color::clear());
    m_textLabel->setTextAlignment(TextAlignment::Center);
    m_textLabel->setTextColor(Color::white(1));
    m_textLabel->setFont(Font::systemFont(15));
    m_textLabel->setAdjustsFontSizeToFitWidth(false);
    m_textLabel->setText("0%");
    addSubview(m_textLabel);
}

void DoughnutProgressView::setPercentage(double percentage)
{
    m_percentage = std::clamp(percentage, 0.0, 1.0);
    // lround rounds half away from zero, so 0.456 shows "46%".
    m_textLabel->setText(std::to_string(int(std::lround(m_percentage * 100))) + "%");
    setNeedsDisplay();
}

void DoughnutProgressView::layoutSubviews()
{
    View::layoutSubviews();
    m_textLabel->setFrame(bounds());
}

void DoughnutProgressView::draw(BitmapContext& context, const Rect&)
{
    const Rect b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    // A 100-point square gives radius 50 and a 7.5-point line at 0.15. The arc runs at radius
    // 46.25, so the stroke's outer edge meets the bounds.
    const double lineWidth = radius * m_lineWidthFraction;
    const Point centre = b.center();
    context.setLineWidth(lineWidth);
    context.setStrokeColor(Color::white(1, 0.25));
    context.beginPath();
    context.addArc(centre, radius - lineWidth / 2, 0, 2 * std::numbers::pi, true);
    context.strokePath();
    // At zero only the track is drawn.
    if (m_percentage <= 0)
        return;
    const double top = -std::numbers::pi / 2;
    context.setStrokeColor(Color::rgba(0.16, 0.49, 0.96));
    context.beginPath();
    context.addArc(centre, radius - lineWidth / 2, top, top + m_percentage * 2 * std::numbers::pi, true);
    context.strokePath();
}
