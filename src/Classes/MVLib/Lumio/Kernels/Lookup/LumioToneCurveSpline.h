#pragma once
#include <vector>

#include "platform/foundation/Geometry.h"

// The tone curves' spline arithmetic: a natural cubic spline through control points in 0..1, sampled at every
// level. It reads nothing but the points, and its edge rules are kept exactly as the preset filters' curves were
// made with it.
class LumioToneCurveSpline {
public:
    using ControlPoints = std::vector<Point>;
    // Output minus input level, per level (entries past 255 are unused).
    using PreparedCurve = std::vector<float>;

    // Each step is empty where the arithmetic gives nothing.
    static PreparedCurve preparedCurve(const ControlPoints& points);
    // The spline through points given in levels, as (level, value) points.
    static std::vector<Point> curve(const std::vector<Point>& levels);
    static std::vector<double> secondDerivative(const std::vector<Point>& levels);
};
