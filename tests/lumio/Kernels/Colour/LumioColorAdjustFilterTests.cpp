/*
 * Pushes one-pixel frames through the colour-adjust filter and compares the framebuffer byte by
 * byte with expected values, then checks that the getters return clamped settings and when the
 * filter reports it can pass frames untouched. Each case sets a fresh filter through its lambda
 * before the source is connected and pushed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "tests/lumio/LumioTestSupport.h"

namespace lumiocoloradjustfiltertests {

TEST(LumioColorAdjustFilter, AdjustsInOrderWithClampedSettings)
{
    // Each case has a name for the failure message, a lambda that configures the filter, and one
    // input pixel with the bytes it should become.
    struct Case {
        const char* what;
        std::function<void(LumioColorAdjustFilter&)> set;
        Rgba input;
        Rgba expected;
    };
    // The cases fix the setting-to-factor rule: contrast c ≥ 0 scales by 1 + c and c < 0 by 1 +
    // c/2. So −0.5 gives 0.75, and 230 becomes (0.902 − 0.5) × 0.75 + 0.5 ≈ 0.80, byte 204. Gamma
    // maps to its exponent the same way, so 0.5 gives 1.5 and −0.5 gives 0.75.
    for (const Case& c : std::vector<Case>{
             {"fresh: identity, alpha too", [](auto&) {}, {10, 128, 250, 77}, {10, 128, 250, 77}},
             {"brightness before contrast",
              [](auto& f) {
                  // Order matters. 128 is 0.502, adding 0.2 gives 0.702, and contrast 1 (factor 2)
                  // then gives (0.702 − 0.5) × 2 + 0.5 = 0.904, byte 230. Contrast applied first
                  // would give about 180.
                  f.setBrightness(0.2);
                  f.setContrast(1);
              },
              {128, 128, 128, 255},
              {230, 230, 230, 255}},
             {"contrast 3 is 1: factor 2",
              [](auto& f) { f.setContrast(3); },
              {153, 153, 153, 255},
              {179, 179, 179, 255}},
             {"contrast -5 is -1: factor 0.5",
              [](auto& f) { f.setContrast(-5); },
              {230, 230, 230, 255},
              {179, 179, 179, 255}},
             {"contrast -0.5: factor 0.75",
              [](auto& f) { f.setContrast(-0.5); },
              {230, 230, 230, 255},
              {204, 204, 204, 255}},
             {"saturation -1 is 0: grey", [](auto& f) { f.setSaturation(-1); }, {255, 0, 0, 255}, {54, 54, 54, 255}},
             {"gamma 0.5: exponent 1.5, darker",
              [](auto& f) { f.setGamma(0.5); },
              {128, 128, 128, 255},
              {90, 90, 90, 255}},
             {"gamma -0.5: exponent 0.75, brighter",
              [](auto& f) { f.setGamma(-0.5); },
              {128, 128, 128, 255},
              {152, 152, 152, 255}},
             {"no gamma of a negative component",
              [](auto& f) {
                  // Brightness −1 takes every component to zero or below (128 becomes about −0.5).
                  // Gamma must then leave those at 0 instead of raising a negative base to a
                  // fractional power.
                  f.setBrightness(-1);
                  f.setGamma(0.5);
              },
              {128, 255, 0, 255},
              {0, 0, 0, 255}},
             {"temperature and tint change nothing",
              [](auto& f) {
                  // Neither setting is expected to move any component by even a byte.
                  f.setTemperature(0.7);
                  f.setTint(-0.3);
              },
              {10, 128, 250, 255},
              {10, 128, 250, 255}}}) {
        auto source = std::make_shared<RawSource>(Pixels::filled(1, 1, c.input));
        auto filter = makeLumio<LumioColorAdjustFilter>();
        c.set(*filter);
        source->addTarget(filter);
        source->push();
        // near() allows for rounding: gamma 0.5 on 128 gives 0.502^1.5 × 255 ≈ 90.7.
        EXPECT_TRUE(near(readFramebuffer(*filter).at(0, 0), c.expected)) << c.what;
    }
}

TEST(LumioColorAdjustFilter, StoresClampedSettingsAndKnowsWhenItIsTheIdentity)
{
    // A fresh filter is the identity, so canPassFrame is true before any setter runs.
    auto filter = makeLumio<LumioColorAdjustFilter>();
    EXPECT_TRUE(filter->canPassFrame());
    filter->setContrast(3);
    filter->setSaturation(-1);
    filter->setGamma(-2);
    // Contrast 3 is stored as 1, saturation −1 as 0 and gamma −2 as −1, so the getters return the
    // clamped values.
    EXPECT_EQ(filter->contrast(), 1);
    EXPECT_EQ(filter->saturation(), 0);
    EXPECT_EQ(filter->gamma(), -1);
    EXPECT_FALSE(filter->canPassFrame());
    // Contrast 0, saturation 1 and gamma 0 together restore the identity, so the filter again
    // reports it can pass frames.
    filter->setContrast(0);
    filter->setSaturation(1);
    filter->setGamma(0);
    EXPECT_TRUE(filter->canPassFrame());
}

}
