/*
 * Draws a rule-of-thirds grid of thin light-gray lines, with a thick L at each corner, over a
 * clear background. setAspectRatio only stores the size and asks for a redraw; the drawing always
 * divides the rect it is given.
 */
#include "src/Classes/Capture/Session/CameraGridView.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/drawing/SystemColors.h"

namespace {

constexpr double gridLineWidth = 0.5;
constexpr double markerLineWidth = 3;
constexpr double markerArm = 20;

}

CameraGridView::CameraGridView(const Rect& frame, Size aspectRatio) : ui::View(frame), m_aspectRatio(aspectRatio)
{
    // The clear background lets the preview show between the lines.
    setBackgroundColor(Color::clear());
}

void CameraGridView::setAspectRatio(Size aspectRatio)
{
    m_aspectRatio = aspectRatio;
    setNeedsDisplay();
}

void CameraGridView::draw(BitmapContext& context, const Rect& rect)
{
    const double w = rect.width(), h = rect.height();
    context.setStrokeColor(ui::lightGrayColor());
    context.setLineWidth(gridLineWidth);
    context.beginPath();
    // For a 300 by 600 rect the vertical lines fall at x 100 and 200, and the horizontal ones at y
    // 200 and 400.
    for (double x : {w / 3, 2 * w / 3}) {
        context.moveTo({x, 0});
        context.lineTo({x, h});
    }
    for (double y : {h / 3, 2 * h / 3}) {
        context.moveTo({0, y});
        context.lineTo({w, y});
    }
    context.strokePath();
    drawCornerMarkersInContext(context, rect);
}

void CameraGridView::drawCornerMarkersInContext(BitmapContext& context, const Rect& rect)
{
    const double w = rect.width(), h = rect.height();
    context.setStrokeColor(ui::lightGrayColor());
    context.setLineWidth(markerLineWidth);
    context.beginPath();
    // Each mark is one arm, the corner, then the other arm, markerArm points long, stroked
    // together with the rest by strokePath.
    auto mark = [&](Point a, Point corner, Point b) {
        context.moveTo(a);
        context.lineTo(corner);
        context.lineTo(b);
    };
    mark({0, markerArm}, {0, 0}, {markerArm, 0});
    mark({w, markerArm}, {w, 0}, {w - markerArm, 0});
    mark({0, h - markerArm}, {0, h}, {markerArm, h});
    mark({w, h - markerArm}, {w, h}, {w - markerArm, h});
    context.strokePath();
}
