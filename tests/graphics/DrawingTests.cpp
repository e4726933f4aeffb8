/*
 * Exercises the drawing context, text layout, font lookup and bitmap resampling by drawing into
 * small contexts, reading the result back through drawn(), and comparing pixels. Some checks
 * compare exactly against a reference bitmap, such as an orientation applied with
 * bitmapApplyingOrientation and, for the sampled path, a blownUp copy of it. Others check sampled
 * properties such as which pixels are inked or whether a channel only ever rises. A context can be
 * read back and then drawn on again, so a test may draw, inspect, and keep drawing on the same
 * context, as the clip-then-gradient test does.
 */
#include "tests/support/TestImages.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/BitmapResampler.h"
#include "platform/graphics/FontTable.h"
#include "platform/graphics/ImageScaling.h"

#include <gtest/gtest.h>

#include <functional>

namespace drawingtests {

namespace {

// All eight orientations, walked by the orientation test; the int cast in its SCOPED_TRACE names a
// failing orientation by its enum value.
const ImageOrientation kAllOrientations[] = {ImageOrientation::Up,           ImageOrientation::Down,
                                             ImageOrientation::Left,         ImageOrientation::Right,
                                             ImageOrientation::UpMirrored,   ImageOrientation::DownMirrored,
                                             ImageOrientation::LeftMirrored, ImageOrientation::RightMirrored};

// Renders what has been drawn so far into an image and returns its bitmap by value, recording a
// test failure when that conversion does not succeed; the context stays usable afterwards.
Bitmap drawn(const BitmapContext& context)
{
    auto bitmap = context.makeImage().bitmap();
    EXPECT_TRUE(bitmap.ok());
    return **bitmap;
}

// Scales a bitmap up by a whole factor, each pixel becoming a block.
Bitmap blownUp(const Bitmap& source, int factor)
{
    // Each result pixel (x, y) copies the four bytes of source pixel (x / factor, y / factor).
    // With factor 2, a 3×2 source gives 6×4, and result pixels (4, 1) and (5, 0) both come from
    // source pixel (2, 0).
    Bitmap result(source.width * factor, source.height * factor);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            std::copy_n(source.pixel(x / factor, y / factor), 4, result.pixel(x, y));
    return result;
}

// Only the fourth byte, alpha, decides this; an opaque black pixel still counts as ink.
bool isInk(const uint8_t* p) { return p[3] != 0; }

}

TEST(Drawing, ImageIsDrawnAsItsOrientationShowsIt)
{
    // Drawn 1:1 (the exact path) and blown up without smoothing at two pixels a point (the sampled path),
    // each orientation must give the turned bitmap.
    Bitmap stored = testimages::coordinateBitmap(3, 2, 40);
    for (ImageOrientation orientation : kAllOrientations) {
        SCOPED_TRACE(int(orientation));
        Image image(stored, orientation);
        Bitmap expected = bitmapApplyingOrientation(stored, orientation);
        // The oriented image must report the turned bitmap's dimensions, whichever way the
        // orientation sets them, before any pixels are compared.
        ASSERT_EQ(image.size(), (Size{double(expected.width), double(expected.height)}));

        BitmapContext exact(image.size());
        ASSERT_TRUE(exact.drawImage(image, {{0, 0}, image.size()}).ok());
        EXPECT_EQ(drawn(exact).pixels, expected.pixels);

        // The third argument gives two device pixels per point, so each source pixel must fill a
        // 2×2 block; with interpolation off those blocks are plain copies, which is exactly what
        // blownUp builds.
        BitmapContext sampled(image.size(), false, 2);
        sampled.setInterpolationQuality(InterpolationQuality::None);
        ASSERT_TRUE(sampled.drawImage(image, {{0, 0}, image.size()}).ok());
        EXPECT_EQ(drawn(sampled).pixels, blownUp(expected, 2).pixels);
    }
}

TEST(Drawing, FillsRespectClipAndGradientsRunBetweenTheirEnds)
{
    BitmapContext context({20, 10});
    // The clip is part of the saved state, so the restore below drops it while what was filled
    // through it stays.
    context.saveState();
    context.clipToRect({5, 0, 10, 10});
    context.setFillColor(Color::rgba(1, 0, 0));
    context.fillRect({0, 0, 20, 10});
    context.restoreState();
    Bitmap clipped = drawn(context);
    // The clip spans x from 5 up to but not including 15, so columns 4 and 15 stay blank while
    // columns 5 and 14 take full red.
    EXPECT_FALSE(isInk(clipped.pixel(4, 5)));
    EXPECT_EQ(clipped.pixel(5, 5)[0], 255);
    EXPECT_EQ(clipped.pixel(14, 5)[0], 255);
    EXPECT_FALSE(isInk(clipped.pixel(15, 5)));

    // After the restore the clip is gone: a gradient fills the whole context, dark to light.
    context.drawLinearGradient({{0, Color::black()}, {1, Color::white(1)}}, {0, 0}, {20, 0});
    Bitmap gradient = drawn(context);
    // Each column's red must be at least the one to its left, so the ramp never reverses along the
    // gradient's axis from x 0 to x 20.
    for (int x = 1; x < 20; ++x)
        EXPECT_GE(gradient.pixel(x, 5)[0], gradient.pixel(x - 1, 5)[0]);
    EXPECT_LT(gradient.pixel(0, 5)[0], 10);
    EXPECT_GT(gradient.pixel(19, 5)[0], 245);
    // The end stop is opaque white, so even this non-opaque context must show full alpha where the
    // gradient covers it.
    EXPECT_EQ(gradient.pixel(19, 5)[3], 255);
}

// A context's memory is not cleared when it is made; whatever its first drawing leaves uncovered must still
// come out as on a cleared context. The memory is made dirty first: a context of the same size is painted and
// dropped, so the allocator hands its memory out again.
TEST(Drawing, AFreshContextDrawsAsAClearedOne)
{
    const Size size{40, 30};
    const Image photo(testimages::photoLikeBitmap(40, 30));
    const Image half(testimages::solidBitmap(40, 30, 100, 50, 0, 128));
    const Image small(testimages::photoLikeBitmap(20, 16));
    // Each case gives a label, whether both contexts are made opaque, and a drawing that runs once
    // on the fresh context and once on the cleared one.
    struct Case {
        const char* name;
        bool opaque;
        std::function<void(BitmapContext&)> draw;
    };
    const Case cases[] = {
        {"nothing", false, [](BitmapContext&) {}},
        {"nothing, opaque", true, [](BitmapContext&) {}},
        {"picture over all", false,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(photo, {0, 0, 40, 30}).ok());
         }},
        {"translucent picture over all", false,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(half, {0, 0, 40, 30}).ok());
         }},
        {"translucent picture, opaque", true,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(half, {0, 0, 40, 30}).ok());
         }},
        {"picture beyond the edges", false,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(photo, {-5, -3, 60, 40}).ok());
         }},
        {"picture with bands", false,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(small, {10, 7, 20, 16}).ok());
         }},
        {"turned picture with bands", false,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(small.withOrientation(ImageOrientation::Right, 1), {12, 5, 16, 20}).ok());
         }},
        {"sampled picture over all", false,
         [&](BitmapContext& c) {
             // A half-pixel origin and a 20×16 picture stretched to 41×31 keep every edge off
             // pixel boundaries while still covering the whole context.
             EXPECT_TRUE(c.drawImage(small, {-0.5, -0.5, 41, 31}).ok());
         }},
        {"sampled picture with bands", false,
         [&](BitmapContext& c) {
             EXPECT_TRUE(c.drawImage(small, {3.5, 2.25, 30, 20}).ok());
         }},
        {"picture at half alpha", false,
         [&](BitmapContext& c) {
             // At half alpha, whatever lies under the picture shows through, so leftover memory
             // would change the result.
             c.setAlpha(0.5);
             EXPECT_TRUE(c.drawImage(photo, {0, 0, 40, 30}).ok());
         }},
        {"picture through a clip", false,
         [&](BitmapContext& c) {
             c.clipToRect({5, 5, 10, 10});
             EXPECT_TRUE(c.drawImage(photo, {0, 0, 40, 30}).ok());
         }},
        {"picture multiplied", false,
         [&](BitmapContext& c) {
             c.setBlendMode(BlendMode::Multiply);
             EXPECT_TRUE(c.drawImage(photo, {0, 0, 40, 30}).ok());
         }},
        {"filled rectangle", false,
         [](BitmapContext& c) {
             c.setFillColor(Color::rgba(0, 0, 1));
             c.fillRect({2, 2, 5, 5});
         }},
        {"gradient", false,
         [](BitmapContext& c) {
             c.drawLinearGradient({{0, Color::rgba(1, 0, 0, 0.5)}, {1, Color::white(1)}}, {0, 0}, {40, 0});
         }},
        {"text", false,
         [](BitmapContext& c) {
             c.drawText("Ab", {1, 1, 38, 28}, Font::systemFont(12), Color::black());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A context of the same size and opacity is filled and read back inside this inner
            // scope, so it is released before the fresh one is made.
            BitmapContext dirty(size, c.opaque);
            dirty.setFillColor(Color::rgba(0.2, 0.9, 0.4));
            dirty.fillRect({0, 0, 40, 30});
            drawn(dirty);
        }
        BitmapContext fresh(size, c.opaque);
        c.draw(fresh);
        // The reference context is cleared over its whole area before the same drawing, so any
        // byte the fresh context keeps from the dirty memory shows up as a difference.
        BitmapContext cleared(size, c.opaque);
        cleared.clearRect({0, 0, 40, 30});
        c.draw(cleared);
        EXPECT_EQ(drawn(fresh).pixels, drawn(cleared).pixels);
    }
}

TEST(Drawing, TextInksOnlyItsMeasuredBox)
{
    Font font = Font::named("TradeGothicLTCom-BdCn20", 20);
    std::string text = "Mar 5 2024  14:07:09";
    TextLayout layout = TextLayout::make(text, font);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_GT(layout.size.width, 100);
    // A single line must be exactly one line height tall.
    EXPECT_DOUBLE_EQ(layout.size.height, font.lineHeight());

    BitmapContext context({300, 60});
    // The box is exactly the measured size placed at (30, 15); below, inked pixels are tested at
    // their centres against the box grown by one pixel on each side, which leaves room for
    // antialiased edges.
    Rect box{30, 15, layout.size.width, layout.size.height};
    context.drawText(text, box, font, Color::white(1));
    Bitmap bitmap = drawn(context);
    int inked = 0;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (isInk(bitmap.pixel(x, y))) {
                ++inked;
                EXPECT_TRUE(box.insetBy(-1, -1).contains({x + 0.5, y + 0.5})) << x << "," << y;
            }
    // Requiring more than 200 inked pixels keeps the containment check from passing on an empty
    // bitmap.
    EXPECT_GT(inked, 200);
}

TEST(Drawing, FontNamesMapThroughTheTable)
{
    // Known names map to their listed files, and an unknown name falls back to the regular face
    // instead of failing.
    EXPECT_EQ(fonttable::fontFileForName("TradeGothicLTCom-BdCn20").filename(), "DejaVuSansCondensed-Bold.ttf");
    EXPECT_EQ(fonttable::fontFileForName("HelveticaNeue-Bold").filename(), "DejaVuSans-Bold.ttf");
    EXPECT_FALSE(fonttable::isKnownFontName("NoSuchFont"));
    EXPECT_EQ(fonttable::fontFileForName("NoSuchFont").filename(), "DejaVuSans.ttf");

    // The condensed face is narrower than the regular one, and text widths scale with the size.
    std::string text = "Saving Photos";
    EXPECT_LT(Font::named("TradeGothicLTCom-BdCn20", 16).widthOfText(text), Font::boldSystemFont(16).widthOfText(text));
    // Width is linear in the size: the size-32 width must be twice the size-16 width within 1e-6.
    EXPECT_NEAR(Font::named("HelveticaNeue", 32).widthOfText(text),
                2 * Font::named("HelveticaNeue", 16).widthOfText(text), 1e-6);
}

TEST(Drawing, TextWrapsBetweenWordsAndInsideLongWords)
{
    Font font = Font::named("HelveticaNeue", 14);
    // The wrap width is exactly the width of the first two words, so they fit together and the
    // third word moves down; the newline then starts a line of its own.
    double width = font.widthOfText("Please Select");
    TextLayout layout = TextLayout::make("Please Select Images\nto Save", font, width);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].text, "Please Select");
    EXPECT_EQ(layout.lines[1].text, "Images");
    EXPECT_EQ(layout.lines[2].text, "to Save");
    EXPECT_DOUBLE_EQ(layout.size.height, 3 * font.lineHeight());

    // A word wider than the limit is split inside itself; every piece must fit the limit, with
    // 1e-9 allowed for rounding.
    TextLayout broken = TextLayout::make("Supercalifragilistic", font, font.widthOfText("Super"));
    EXPECT_GT(broken.lines.size(), 2u);
    for (const auto& line : broken.lines)
        EXPECT_LE(line.width, font.widthOfText("Super") + 1e-9);
}

TEST(Scaling, ShrinkingAveragesAndFlatColourStaysExact)
{
    // One-pixel stripes halved must average to grey rather than alias to one stripe.
    Bitmap stripes(64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            // Odd columns are white and even ones black, so each pair of neighbours averages to
            // about 128.
            uint8_t v = x % 2 ? 255 : 0;
            uint8_t* p = stripes.pixel(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    Bitmap half = resampleBitmap(stripes, 32, 8);
    // Only the inner columns 4 to 27 of row 4 are checked, each within 3 of mid grey.
    for (int x = 4; x < 28; ++x)
        EXPECT_NEAR(half.pixel(x, 4)[0], 128, 3) << x;

    Bitmap flat = testimages::solidBitmap(37, 23, 200, 100, 50, 255);
    // Shrinking, enlarging and squeezing to one row must each reproduce the flat colour byte for
    // byte, with no rounding drift.
    for (auto [w, h] : {std::pair{10, 7}, std::pair{80, 61}, std::pair{37, 1}}) {
        Bitmap scaled = resampleBitmap(flat, w, h);
        EXPECT_EQ(scaled.pixels, testimages::solidBitmap(w, h, 200, 100, 50, 255).pixels);
    }
}

TEST(Scaling, FitUprightTurnsAndNeverEnlarges)
{
    // The stored 400×300 bitmap turned Right shows upright as 300×400; fitting within 100 brings
    // the longer side to 100 and the other to 75.
    Image right(testimages::photoLikeBitmap(400, 300), ImageOrientation::Right, 2);
    auto fitted = imageScaledToFitUpright(right, 100);
    ASSERT_TRUE(fitted.ok());
    // The turn is baked into the fitted pixels, so the result reports Up and scale 1.
    EXPECT_EQ(fitted->orientation(), ImageOrientation::Up);
    EXPECT_EQ(fitted->scale(), 1);
    EXPECT_EQ(fitted->pixelWidth(), 75);
    EXPECT_EQ(fitted->pixelHeight(), 100);

    // A limit above the upright size keeps it at 300×400, but the pixels must still come back
    // turned.
    auto unchanged = imageScaledToFitUpright(right, 1000);
    ASSERT_TRUE(unchanged.ok());
    EXPECT_EQ(unchanged->pixelWidth(), 300);
    EXPECT_EQ(unchanged->pixelHeight(), 400);
    EXPECT_EQ((*unchanged->bitmap())->pixels,
              bitmapApplyingOrientation(**right.bitmap(), ImageOrientation::Right).pixels);
}

}
