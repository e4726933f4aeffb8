/*
 * Builds the two 8 x 8 test pictures, converts colours between bytes and 0..1 floats, samples a
 * picture bilinearly on the CPU, and runs one kernel case through the GPU pipeline.
 * expectKernelMatchesReference makes the filter or group and feeds the base picture, plus the
 * overlay for two-input cases, through RawSource objects. It then reads the framebuffer of the
 * filter that deliveringFilter finds and compares every pixel with the case's reference at that
 * pixel's texture coordinate. deliveringFilter unwraps nested groups down to a plain filter,
 * because a group's result sits in its terminal filter.
 */
#include "tests/lumio/Kernels/LumioKernelFixture.h"

#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

Pixels kernelBasePicture()
{
    Pixels pixels = Pixels::filled(8, 8, {0, 0, 0, 255});
    // Each channel is a linear ramp chosen to stay inside 0..255 without clamping. For example,
    // (0, 0) gives {20, 10, 230, 255} and (7, 7) gives {230, 241, 34, 255}.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.set(x, y, {20 + x * 30, 10 + y * 33, 230 - (x + y) * 14, 255});
    return pixels;
}

Pixels kernelOverlayPicture()
{
    Pixels pixels = Pixels::filled(8, 8, {0, 0, 0, 255});
    // The precedence is ((x * y) % 7) * 30, so green steps in 30s from 40 to 220. Alpha runs from
    // 60 at (0, 0) to 242 at (7, 7), so no overlay pixel is opaque.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.set(x, y, {240 - y * 28, 40 + (x * y) % 7 * 30, 30 + x * 27, 60 + (x + y) * 13});
    return pixels;
}

namespace {

Colour colourOf(const Rgba& rgba) { return {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0}; }

Rgba bytesOf(const Colour& colour)
{
    Rgba bytes;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = int(std::lround(std::clamp(colour[i], 0.0, 1.0) * 255));
    return bytes;
}

}

Colour sampleLinear(const Pixels& pixels, double u, double v)
{
    // Shifting by half a texel puts texel centres on whole numbers, and the clamp copies edge
    // pixels outward. With width 8, u = 0.5 gives px = 3.5, which blends pixels 3 and 4 equally,
    // and u = 0.01 gives -0.42, which is clamped to pixel 0.
    const double px = std::clamp(u * pixels.width - 0.5, 0.0, double(pixels.width - 1));
    const double py = std::clamp(v * pixels.height - 0.5, 0.0, double(pixels.height - 1));
    const int x0 = int(px), y0 = int(py);
    // At the right or bottom edge px equals width - 1, so x0 and x1 are the same pixel and fx is
    // 0.
    const int x1 = std::min(x0 + 1, pixels.width - 1), y1 = std::min(y0 + 1, pixels.height - 1);
    const double fx = px - x0, fy = py - y0;
    auto at = [&](int x, int y) { return colourOf(pixels.at(x, y)); };
    Colour out;
    for (int i = 0; i < 4; ++i)
        out[i] = mixOf(mixOf(at(x0, y0)[i], at(x1, y0)[i], fx), mixOf(at(x0, y1)[i], at(x1, y1)[i], fx), fy);
    return out;
}

void expectKernelMatchesReference(const KernelCase& kernel)
{
    const Pixels base = kernelBasePicture();
    const Pixels overlay = kernelOverlayPicture();
    auto filter = kernel.make();
    // A kernel is made as a LumioOutput but receives frames as a LumioInput, so the sources need
    // this cast view of the same object.
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    auto baseSource = std::make_shared<RawSource>(base);
    baseSource->addTarget(input);
    std::shared_ptr<RawSource> overlaySource;
    // The base is attached before the overlay, which is how the overlay ends up on input index 1.
    // The overlay is also pushed first, so the base push is the last one before the readback.
    if (kernel.twoInputs) {
        overlaySource = std::make_shared<RawSource>(overlay);
        overlaySource->addTarget(input);
        overlaySource->push();
    }
    baseSource->push();
    // Reading through deliveringFilter lets a group be checked at its terminal stage.
    Pixels output = readFramebuffer(deliveringFilter(*filter));
    ASSERT_EQ(output.width, base.width);
    ASSERT_EQ(output.height, base.height);
    for (int y = 0; y < base.height; ++y) {
        for (int x = 0; x < base.width; ++x) {
            // The texture coordinate is the pixel centre; x = 0 in an 8-wide picture gives 0.0625.
            // Both colours come from the same bytes the GPU received.
            Texel texel{colourOf(base.at(x, y)), colourOf(overlay.at(x, y)), (x + 0.5) / base.width,
                        (y + 0.5) / base.height};
            // The reference goes through bytesOf, so it is compared after the same rounding as the
            // framebuffer. The allowance is the case's tolerance in byte steps.
            EXPECT_TRUE(near(output.at(x, y), bytesOf(kernel.reference(texel)), kernel.tolerance))
                << kernel.name << " at (" << x << ", " << y << ")";
        }
    }
}

LumioFilter& deliveringFilter(LumioOutput& output)
{
    // Recurses, so a group whose terminal stage is itself a group is unwrapped again.
    if (auto* group = dynamic_cast<LumioFilterGroup*>(&output))
        return deliveringFilter(*group->terminalFilter());
    // The reference form of dynamic_cast throws std::bad_cast if the output is neither a group nor
    // a filter.
    return dynamic_cast<LumioFilter&>(output);
}
