#pragma once
#include "platform/foundation/Geometry.h"

#include <vector>

class BitmapContext;

namespace ui {

// Corners of a rectangle, as the platform numbers them; combine with |.
namespace RectCorner {
constexpr unsigned TopLeft = 1 << 0;
constexpr unsigned TopRight = 1 << 1;
constexpr unsigned BottomLeft = 1 << 2;
constexpr unsigned BottomRight = 1 << 3;
constexpr unsigned AllCorners = ~0u;
}

// An outline of lines and arcs in a view's coordinates (y down), kept so it can be drawn, filled or clipped to
// later (a shape layer's path, a mask).
class BezierPath {
public:
    static BezierPath bezierPathWithRect(const Rect& rect);
    // Every corner rounded by `radius` (kept within half the shorter side).
    static BezierPath bezierPathWithRoundedRect(const Rect& rect, double radius);
    // Only the given corners rounded, each by the smaller of the radii's width and height (kept within half
    // the shorter side); no corner leaves the plain rectangle.
    static BezierPath bezierPathWithRoundedRect(const Rect& rect, unsigned byRoundingCorners, Size cornerRadii);

    void moveToPoint(Point point);
    void addLineToPoint(Point point);
    // A circular arc; angles in radians, growing clockwise on screen.
    void addArc(Point centre, double radius, double startAngle, double endAngle, bool clockwise);
    void closePath();

    bool isEmpty() const { return m_elements.empty(); }
    // Adds the outline to the context's current path, in the context's present coordinates.
    void addToContext(BitmapContext& context) const;

private:
    struct Element {
        enum class Kind { Move, Line, Arc, Close } kind;
        Point point;   // the move's or line's end, the arc's centre
        double radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = true;
    };
    std::vector<Element> m_elements;
};

}
