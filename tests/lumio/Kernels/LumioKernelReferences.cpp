/*
 * CPU helpers for references that need neighbours or more than one pass. colourAt reads a byte
 * pixel as floats with coordinates clamped to the picture, and neighbour turns a texel's
 * coordinate back into its pixel index plus an offset. pictureOf bakes a colour function into an
 * 8-bit picture with the same clamp and rounding as the fixture's byte conversion. Because of
 * that, separable's two passes, and the cached luminance picture, carry the framebuffer's rounding
 * between stages. render pushes a picture once through a kernel and reads the delivering filter's
 * framebuffer.
 */
#include "tests/lumio/Kernels/LumioKernelReferences.h"

Colour colourAt(const Pixels& pixels, int x, int y)
{
    // Clamping copies edge pixels outward, so colourAt(p, -1, 3) reads (0, 3), as a clamped
    // texture does.
    const Rgba rgba = pixels.at(std::clamp(x, 0, pixels.width - 1), std::clamp(y, 0, pixels.height - 1));
    return {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0};
}

Colour neighbour(const Pixels& pixels, const Texel& texel, int dx, int dy)
{
    // A texel centre (x + 0.5) / 8 times 8 gives x + 0.5, and int truncates it back to the pixel
    // index x before the offset is added.
    return colourAt(pixels, int(texel.x * pixels.width) + dx, int(texel.y * pixels.height) + dy);
}

Pixels pictureOf(int width, int height, const std::function<Colour(int x, int y)>& colour)
{
    // The fill is only a starting value; the loop below overwrites every pixel.
    Pixels pixels = Pixels::filled(width, height, {0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            Rgba bytes;
            for (int i = 0; i < 4; ++i)
                bytes[size_t(i)] = int(std::lround(std::clamp(c[i], 0.0, 1.0) * 255));
            pixels.set(x, y, bytes);
        }
    }
    return pixels;
}

const Pixels& luminanceOfBase()
{
    // A function-local static, so the luminance picture is built once on first use and shared by
    // every later call.
    static const Pixels luminance = [] {
        const Pixels base = kernelBasePicture();
        return pictureOf(base.width, base.height, [&](int x, int y) {
            const Colour c = colourAt(base, x, y);
            // Writes the luminance to all three colour channels and keeps the pixel's alpha.
            return Colour{c.luminance(), c.luminance(), c.luminance(), c.a};
        });
    }();
    return luminance;
}

// Uses the same pass on both axes.
Pixels separable(const Pixels& input, const SeparablePass& pass) { return separable(input, pass, pass); }

Pixels separable(const Pixels& input, const SeparablePass& firstPass, const SeparablePass& secondPass)
{
    const double w = input.width, h = input.height;
    // The first pass samples down the picture, offsetting v by k texels; k = 1 at row 3 samples at
    // 4.5 / h, the centre of row 4. Its result is rounded to bytes by pictureOf before the second
    // pass samples across x.
    const Pixels first = pictureOf(input.width, input.height, [&](int x, int y) {
        return firstPass([&](double k) { return sampleLinear(input, (x + 0.5) / w, (y + 0.5 + k) / h); });
    });
    return pictureOf(input.width, input.height, [&](int x, int y) {
        return secondPass([&](double k) { return sampleLinear(first, (x + 0.5 + k) / w, (y + 0.5) / h); });
    });
}

Colour gaussianNineTaps(const std::function<Colour(double offset)>& sampleAt, double step)
{
    // The weights sum to 1, so a flat picture comes out unchanged.
    const double weights[] = {0.05, 0.09, 0.12, 0.15, 0.18, 0.15, 0.12, 0.09, 0.05};
    // Alpha starts at 0 rather than Colour's default of 1, because alpha is accumulated like the
    // other channels.
    Colour sum{0, 0, 0, 0};
    for (int k = -4; k <= 4; ++k) {
        // Taps are step texels apart, so step sets the spread; for example, 0.25 keeps all nine
        // taps within one texel of the centre.
        const Colour c = sampleAt(k * step);
        for (int i = 0; i < 4; ++i)
            sum[i] += weights[k + 4] * c[i];
    }
    return sum;
}

Pixels render(const std::shared_ptr<LumioOutput>& kernel, const Pixels& input)
{
    // Each call makes a fresh source, so the same kernel can be rendered again with another
    // picture.
    auto source = std::make_shared<RawSource>(input);
    source->addTarget(std::dynamic_pointer_cast<LumioInput>(kernel));
    source->push();
    return readFramebuffer(deliveringFilter(*kernel));
}
