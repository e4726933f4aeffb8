/*
 * Records outlines as a list of move, line, arc and close steps and replays them into a drawing
 * context on demand. The rectangle factories produce one closed clockwise contour through the
 * general rounded-rectangle builder. The plain rectangle passes no corners, so it comes out as
 * four straight edges.
 */
#include "platform/ui/drawing/BezierPath.h"

#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <numbers>

namespace ui {

BezierPath BezierPath::bezierPathWithRect(const Rect& rect) { return bezierPathWithRoundedRect(rect, 0, {0, 0}); }

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& rect, double radius)
{
    return bezierPathWithRoundedRect(rect, RectCorner::AllCorners, {radius, radius});
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, unsigned corners, Size radii)
{
    // Standardizing gives a rect with negative width or height the same outline as its positive
    // form.
    const Rect rect = r.standardized();
    // Takes the smaller radius, held between 0 and half the shorter side. A 40 by 20 rect with
    // radii 30 and 12 gets 10.
    const double radius =
        std::clamp(std::min(radii.width, radii.height), 0.0, std::min(rect.width(), rect.height()) / 2);
    // A zero radius leaves every corner sharp, whatever the corner mask holds.
    auto rounded = [&](unsigned corner) { return radius > 0 && (corners & corner) != 0; };
    constexpr double quarter = std::numbers::pi / 2;
    BezierPath path;
    // Clockwise on screen from the top left, each corner a quarter arc or a sharp point.
    path.moveToPoint({rect.minX() + (rounded(RectCorner::TopLeft) ? radius : 0), rect.minY()});
    // With y down, angle −π/2 points up and 0 points right, so this arc runs clockwise from the
    // top edge to the right edge. Each later arc begins where the previous edge ends.
    if (rounded(RectCorner::TopRight))
        path.addArc({rect.maxX() - radius, rect.minY() + radius}, radius, -quarter, 0, true);
    else
        path.addLineToPoint({rect.maxX(), rect.minY()});
    if (rounded(RectCorner::BottomRight))
        path.addArc({rect.maxX() - radius, rect.maxY() - radius}, radius, 0, quarter, true);
    else
        path.addLineToPoint({rect.maxX(), rect.maxY()});
    if (rounded(RectCorner::BottomLeft))
        path.addArc({rect.minX() + radius, rect.maxY() - radius}, radius, quarter, 2 * quarter, true);
    else
        path.addLineToPoint({rect.minX(), rect.maxY()});
    // The last corner returns to the start point, which is shifted by the radius when the top left
    // is rounded, so closePath adds no stray edge.
    if (rounded(RectCorner::TopLeft))
        path.addArc({rect.minX() + radius, rect.minY() + radius}, radius, 2 * quarter, 3 * quarter, true);
    else
        path.addLineToPoint({rect.minX(), rect.minY()});
    path.closePath();
    return path;
}

void BezierPath::moveToPoint(Point point) { m_elements.push_back({Element::Kind::Move, point}); }
void BezierPath::addLineToPoint(Point point) { m_elements.push_back({Element::Kind::Line, point}); }
void BezierPath::closePath() { m_elements.push_back({Element::Kind::Close, {}}); }

void BezierPath::addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise)
{
    // Arcs are kept as centre, radius and angles rather than flattened, and the context draws them
    // when the path is replayed.
    m_elements.push_back({Element::Kind::Arc, centre, radius, startAngle, endAngle, clockwise});
}

void BezierPath::addToContext(BitmapContext& context) const
{
    // Elements replay in the order they were added.
    for (const Element& element : m_elements) {
        switch (element.kind) {
        case Element::Kind::Move: context.moveTo(element.point); break;
        case Element::Kind::Line: context.lineTo(element.point); break;
        case Element::Kind::Arc:
            context.addArc(element.point, element.radius, element.startAngle, element.endAngle, element.clockwise);
            break;
        case Element::Kind::Close: context.closePath(); break;
        }
    }
}

}
