/*
 * Turns tone-curve control points in 0..1 into a per-level offset table. preparedCurve sorts the
 * points and scales them to levels 0..255. It then asks curve for the spline sampled at whole
 * levels, pads the head with zeros and the tail with 255, and stores output minus input. curve
 * gets its second derivatives from secondDerivative, which solves a tridiagonal system whose first
 * and last rows fix them at zero. An empty result from any step leaves the prepared curve empty.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveSpline.h"

#include <algorithm>
#include <array>
#include <cmath>

LumioToneCurveSpline::PreparedCurve LumioToneCurveSpline::preparedCurve(const ControlPoints& points)
{
    if (points.empty())
        return {};
    ControlPoints sorted = points;
    // The sort is stable, so points with the same x keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Point& a, const Point& b) { return float(a.x) < float(b.x); });
    std::vector<Point> levels;
    levels.reserve(sorted.size());
    for (const Point& point : sorted)
        levels.push_back({point.x * 255, point.y * 255});

    std::vector<Point> spline = curve(levels);
    // Head: a curve starting above level 0 gets zeros in front, up to and including its first level, so the
    // first level appears twice and the later entries sit one place after their level.
    if (!spline.empty() && spline.front().x > 0) {
        // Example: a first level of 3 makes i run 3, 2, 1, 0, each inserted at the front, giving x
        // 0, 1, 2, 3 before the spline's own 3.
        for (int i = int(std::trunc(spline.front().x)); i >= 0; --i)
            spline.insert(spline.begin(), Point{double(i), 0});
    }
    // Tail: up to 255 at full output.
    const double last = spline.empty() ? 0 : spline.back().x;
    if (!spline.empty() && last < 255) {
        // Example: a last level of 250 appends 251 to 255 at value 255; a fractional 250.5 also
        // starts at 251.
        for (int i = int(std::trunc(last + 1)); i <= 255; ++i)
            spline.push_back({double(i), 255});
    }

    PreparedCurve prepared;
    prepared.reserve(spline.size());
    for (const Point& point : spline)
        prepared.push_back(float(point.y - point.x));
    return prepared;
}

std::vector<Point> LumioToneCurveSpline::curve(const std::vector<Point>& levels)
{
    // Fewer than two levels give no derivatives and so no curve.
    const std::vector<double> sd = secondDerivative(levels);
    if (sd.empty())
        return {};
    std::vector<Point> output;
    for (size_t i = 0; i + 1 < levels.size(); ++i) {
        const Point cur = levels[i];
        const Point next = levels[i + 1];
        // Only whole levels from trunc(cur.x) up to, but not including, trunc(next.x) are sampled.
        // Two points such as 10.2 and 10.7 therefore give no sample, and the last control point is
        // never sampled here.
        for (double x = std::trunc(cur.x); x < std::trunc(next.x); ++x) {
            const double h = next.x - cur.x;
            const double t = (x - cur.x) / h;
            const double a = 1 - t;
            // Linear interpolation plus a curvature term weighted by (a³−a) and (t³−t), both zero
            // at t = 0 and t = 1, so the curve passes through both points.
            const double y =
                a * cur.y + t * next.y + (h * h / 6) * ((a * a * a - a) * sd[i] + (t * t * t - t) * sd[i + 1]);
            // Values are clamped to 0..255.
            output.push_back({x, y > 255 ? 255 : y < 0 ? 0 : y});
        }
    }
    // Only a curve from level 0 to 255 gets its last control point; the tail rule covers the others.
    if (output.size() == 255)
        output.push_back(levels.back());
    return output;
}

// Each row stores the sub-, main and super-diagonal. Rows 0 and n−1 are {0,1,0} with a right-hand
// side of 0, which holds the end second derivatives at zero. Example: two levels give all zeros, a
// straight line.
std::vector<double> LumioToneCurveSpline::secondDerivative(const std::vector<Point>& levels)
{
    const size_t n = levels.size();
    if (n < 2)
        return {};
    std::vector<std::array<double, 3>> matrix(n, {0, 0, 0});
    std::vector<double> result(n, 0);
    matrix[0] = {0, 1, 0};
    matrix[n - 1] = {0, 1, 0};
    for (size_t i = 1; i + 1 < n; ++i) {
        const Point p1 = levels[i - 1];
        const Point p2 = levels[i];
        const Point p3 = levels[i + 1];
        // Row i relates the three second derivatives through the gaps on either side; its
        // right-hand side is the change in slope at point i.
        matrix[i] = {(p2.x - p1.x) / 6, (p3.x - p1.x) / 3, (p3.x - p2.x) / 6};
        result[i] = (p3.y - p2.y) / (p3.x - p2.x) - (p2.y - p1.y) / (p2.x - p1.x);
    }
    // Forward elimination clears each row's sub-diagonal using the row above.
    for (size_t i = 1; i < n; ++i) {
        const double k = -matrix[i][0] / matrix[i - 1][1];
        matrix[i][1] += k * matrix[i - 1][2];
        matrix[i][0] = 0;
        result[i] += k * result[i - 1];
    }
    // Backward elimination runs i from n−2 down to 0 and clears the super-diagonal using the row
    // below, leaving only the diagonal.
    for (size_t i = n - 1; i-- > 0;) {
        const double k = -matrix[i][2] / matrix[i + 1][1];
        matrix[i][1] += k * matrix[i + 1][0];
        matrix[i][2] = 0;
        result[i] += k * result[i + 1];
    }
    // With only the diagonal left, each unknown is its right-hand side over its diagonal.
    for (size_t i = 0; i < n; ++i)
        result[i] /= matrix[i][1];
    return result;
}
