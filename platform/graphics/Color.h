#pragma once
#include <algorithm>

// A colour in device RGB with straight alpha, each part from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const Color&) const = default;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static Color white(double level, double a = 1) { return {level, level, level, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }

    Color withAlpha(double a) const { return {red, green, blue, std::clamp(a, 0.0, 1.0)}; }
};
