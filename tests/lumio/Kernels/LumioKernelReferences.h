#pragma once
#include <functional>

#include "tests/lumio/Kernels/LumioKernelFixture.h"

// CPU references for kernels that sample neighbours or draw in passes: colours of a picture, neighbours clamped at
// the edges, and pictures made pass by pass with the 8-bit rounding of the framebuffers in between.
Colour colourAt(const Pixels& pixels, int x, int y);
// The pixel of `texel` in an 8 x 8 picture and the one (dx, dy) from it, clamped to the picture.
Colour neighbour(const Pixels& pixels, const Texel& texel, int dx, int dy);
Pixels pictureOf(int width, int height, const std::function<Colour(int x, int y)>& colour);
// The base picture as the grey luminance pass of the Sobel kernels leaves it (alpha kept).
const Pixels& luminanceOfBase();

// Both passes of a separable kernel: `pass` combines samples taken along the pass's axis at offsets in texels
// (down the picture first, then across it).
using SeparablePass = std::function<Colour(const std::function<Colour(double offset)>& sampleAt)>;
Pixels separable(const Pixels& input, const SeparablePass& pass);
Pixels separable(const Pixels& input, const SeparablePass& firstPass, const SeparablePass& secondPass);
// The nine-tap Gaussian weights at -4 .. 4 steps.
Colour gaussianNineTaps(const std::function<Colour(double offset)>& sampleAt, double step);

// What `kernel` (a filter or a group) makes of `input`.
Pixels render(const std::shared_ptr<LumioOutput>& kernel, const Pixels& input);
