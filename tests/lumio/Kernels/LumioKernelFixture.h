#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/Classes/MVLib/Lumio/Core/LumioFilter.h"
#include "tests/lumio/LumioTestSupport.h"

// A colour of floats in 0..1 for the CPU references of the kernels' formulas.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;

    double& operator[](int i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    double operator[](int i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
    // The function applied to r, g and b; alpha kept.
    template<class F>
    Colour rgb(F f) const
    {
        return {f(r), f(g), f(b), a};
    }
    double luminance() const { return 0.2125 * r + 0.7154 * g + 0.0721 * b; }
};

inline double mixOf(double x, double y, double a) { return x * (1 - a) + y * a; }
inline double smoothstepOf(double e0, double e1, double x)
{
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Where the pixel is: its colour in both inputs and its texture coordinate.
struct Texel {
    Colour base;
    Colour overlay;
    double x = 0;
    double y = 0;
};

// One kernel under test: how it is made and set, and what it should output for a pixel.
struct KernelCase {
    std::string name;
    // A filter or a filter group (read at its terminal stage).
    std::function<std::shared_ptr<LumioOutput>()> make;
    std::function<Colour(const Texel&)> reference;
    bool twoInputs = false;
    int tolerance = 2;
};

inline std::ostream& operator<<(std::ostream& stream, const KernelCase& kernel) { return stream << kernel.name; }

// The synthetic pictures: an 8 x 8 base of smooth ramps (opaque) and a half-transparent overlay of other ramps.
Pixels kernelBasePicture();
Pixels kernelOverlayPicture();

// The picture sampled as the GPU does with linear filtering and clamped edges, at texture coordinates.
Colour sampleLinear(const Pixels& pixels, double u, double v);
inline Colour sampleBase(double u, double v) { return sampleLinear(kernelBasePicture(), u, v); }

// Renders the base (and, for two-input kernels, the overlay on index 1) through the kernel and checks every
// pixel against the reference.
void expectKernelMatchesReference(const KernelCase& kernel);

class LumioKernelTest : public testing::TestWithParam<KernelCase> {};

template<class T>
std::function<std::shared_ptr<LumioFilter>()> made(std::function<void(T&)> configure = nullptr)
{
    return [configure] {
        auto filter = makeLumio<T>();
        if (configure)
            configure(*filter);
        return std::shared_ptr<LumioFilter>(filter);
    };
}

template<class T>
std::function<std::shared_ptr<LumioOutput>()> madeGroup(std::function<void(T&)> configure = nullptr)
{
    return [configure] {
        auto group = makeLumio<T>();
        if (configure)
            configure(*group);
        return std::shared_ptr<LumioOutput>(group);
    };
}

// The filter whose framebuffer holds what `output` (a filter or a group) delivers.
LumioFilter& deliveringFilter(LumioOutput& output);

inline std::string kernelCaseName(const testing::TestParamInfo<KernelCase>& info) { return info.param.name; }
