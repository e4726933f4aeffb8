/*
 * Value types for 2-D layout. A Rect is an origin plus a Size that may be negative; its min and
 * max accessors put the edges in order, so containment, intersection and union work whichever way
 * a rectangle was spelt, while width() and height() return the stored values as they are. The two
 * aspect-ratio helpers scale the ratio by the smaller or the larger of the two axis factors and
 * centre the result on the bounds. AffineTransform composes in row-vector order, so the
 * translated, scaled and rotated variants apply their new step before the existing transform.
 */
#pragma once
#include <algorithm>
#include <cmath>

// Points, sizes, rectangles and affine transforms in the platform's coordinate conventions
// (origin at the top left of a view, y growing downwards).

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    // Zero or negative on either side counts as empty, so a Rect with a negative width is empty
    // even though its standardized form has an area.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.isEmpty(); }

    // Half-open: the min edges are inside and the max edges are not, so Rect(0, 0, 10, 10)
    // contains (0, 0) but not (10, 5).
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    // Example: Rect(10, 0, -4, 2) has minX 6 and maxX 10, giving Rect(6, 0, 4, 2).
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    Rect insetBy(double dx, double dy) const
    {
        // The rectangle is standardized first, so a negative dx grows it on both sides; a dx above
        // half the width leaves a negative width, which isEmpty reports.
        Rect r = standardized();
        return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& e) const
    {
        // Not standardized first, unlike insetBy: the insets are taken from the stored origin and
        // size as they are.
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
    }
    Rect intersection(const Rect& other) const
    {
        double x0 = std::max(minX(), other.minX()), y0 = std::max(minY(), other.minY());
        double x1 = std::min(maxX(), other.maxX()), y1 = std::min(maxY(), other.maxY());
        // Rectangles that only share an edge, or do not meet at all, give the default Rect at (0,
        // 0) with no size, not a zero-width strip at the shared edge.
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool intersects(const Rect& other) const { return !intersection(other).isEmpty(); }
    Rect unionWith(const Rect& other) const
    {
        // An empty operand is skipped rather than taken in, so starting a union from Rect{} does
        // not pull the result out to the origin.
        if (isEmpty())
            return other;
        if (other.isEmpty())
            return *this;
        double x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
        double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect integral() const
    {
        // Example: (0.5, 1.2, 2, 1) floors its origin to (0, 1) and ceils its far corner from
        // (2.5, 2.2) to (3, 3), giving (0, 1, 3, 2): the smallest whole-number rectangle that
        // covers it.
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }
};

// The largest rectangle of the given aspect ratio (width over height) centred inside `bounds`,
// as the platform's aspect-fit does.
inline Rect rectWithAspectRatioInsideRect(Size aspectRatio, const Rect& bounds)
{
    // An empty ratio or bounds gives a zero-size rectangle at the centre of the bounds.
    if (aspectRatio.isEmpty() || bounds.isEmpty())
        return {bounds.center(), Size{}};
    // Example: a 16 by 9 ratio in 100 by 100 bounds takes the scale min(6.25, 11.11) = 6.25,
    // giving 100 by 56.25 at y = 50 - 28.125 = 21.875.
    double scale = std::min(bounds.width() / aspectRatio.width, bounds.height() / aspectRatio.height);
    Size fitted{aspectRatio.width * scale, aspectRatio.height * scale};
    return {bounds.midX() - fitted.width / 2, bounds.midY() - fitted.height / 2, fitted.width, fitted.height};
}

// The smallest rectangle of the aspect ratio that covers `bounds`, centred (aspect-fill).
inline Rect rectWithAspectRatioFillingRect(Size aspectRatio, const Rect& bounds)
{
    if (aspectRatio.isEmpty() || bounds.isEmpty())
        return {bounds.center(), Size{}};
    // With the same numbers, the larger scale of 11.11 gives 177.78 by 100 at x = 50 - 88.89 =
    // -38.89, so the result overflows the bounds on the left and right.
    double scale = std::max(bounds.width() / aspectRatio.width, bounds.height() / aspectRatio.height);
    Size filled{aspectRatio.width * scale, aspectRatio.height * scale};
    return {bounds.midX() - filled.width / 2, bounds.midY() - filled.height / 2, filled.width, filled.height};
}

// x' = a*x + c*y + tx; y' = b*x + d*y + ty, as the platform writes its affine transforms.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians)
    {
        double s = std::sin(radians), co = std::cos(radians);
        // The point (1, 0) goes to (cos, sin): with y growing downwards, a positive angle turns
        // clockwise on the screen.
        return {co, s, -s, co, 0, 0};
    }

    bool isIdentity() const { return *this == AffineTransform{}; }

    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& then) const
    {
        // The product this × then, so the result maps p to then.apply(this.apply(p)).
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }
    // The translation comes first and this transform after it; the same order holds for scaled and
    // rotated.
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }

    AffineTransform inverted() const
    {
        double det = a * d - b * c;
        // A singular matrix, such as scale(0, 1), comes back unchanged.
        if (det == 0)
            return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Translation is left out, since a size is a vector; a flip such as scale(-1, 1) gives a
    // negative width.
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const
    {
        // All four corners are mapped, because under a rotation or skew any of them can end up at
        // an extreme.
        Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};
