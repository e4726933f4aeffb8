#include "tests/support/TestImages.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/BitmapResampler.h"
#include "platform/graphics/FontTable.h"
#include "platform/graphics/ImageScaling.h"

#include <gtest/gtest.h>

namespace {

const ImageOrientation kAllOrientations[] = {ImageOrientation::Up,           ImageOrientation::Down,
                                             ImageOrientation::Left,         ImageOrientation::Right,
                                             ImageOrientation::UpMirrored,   ImageOrientation::DownMirrored,
                                             ImageOrientation::LeftMirrored, ImageOrientation::RightMirrored};

Bitmap drawn(const BitmapContext& context)
{
    auto bitmap = context.makeImage().bitmap();
    EXPECT_TRUE(bitmap.ok());
    return **bitmap;
}

// Scales a bitmap up by a whole factor, each pixel becoming a block.
Bitmap blownUp(const Bitmap& source, int factor)
{
    Bitmap result(source.width * factor, source.height * factor);
    for (int y = 0; y < result.height; ++y)
        for (int x = 0; x < result.width; ++x)
            std::copy_n(source.pixel(x / factor, y / factor), 4, result.pixel(x, y));
    return result;
}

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
        ASSERT_EQ(image.size(), (Size{double(expected.width), double(expected.height)}));

        BitmapContext exact(image.size());
        ASSERT_TRUE(exact.drawImage(image, {{0, 0}, image.size()}).ok());
        EXPECT_EQ(drawn(exact).pixels, expected.pixels);

        BitmapContext sampled(image.size(), false, 2);
        sampled.setInterpolationQuality(InterpolationQuality::None);
        ASSERT_TRUE(sampled.drawImage(image, {{0, 0}, image.size()}).ok());
        EXPECT_EQ(drawn(sampled).pixels, blownUp(expected, 2).pixels);
    }
}

TEST(Drawing, FillsRespectClipAndGradientsRunBetweenTheirEnds)
{
    BitmapContext context({20, 10});
    context.saveState();
    context.clipToRect({5, 0, 10, 10});
    context.setFillColor(Color::rgba(1, 0, 0));
    context.fillRect({0, 0, 20, 10});
    context.restoreState();
    Bitmap clipped = drawn(context);
    EXPECT_FALSE(isInk(clipped.pixel(4, 5)));
    EXPECT_EQ(clipped.pixel(5, 5)[0], 255);
    EXPECT_EQ(clipped.pixel(14, 5)[0], 255);
    EXPECT_FALSE(isInk(clipped.pixel(15, 5)));

    // After the restore the clip is gone: a gradient fills the whole context, dark to light.
    context.drawLinearGradient({{0, Color::black()}, {1, Color::white(1)}}, {0, 0}, {20, 0});
    Bitmap gradient = drawn(context);
    for (int x = 1; x < 20; ++x)
        EXPECT_GE(gradient.pixel(x, 5)[0], gradient.pixel(x - 1, 5)[0]);
    EXPECT_LT(gradient.pixel(0, 5)[0], 10);
    EXPECT_GT(gradient.pixel(19, 5)[0], 245);
    EXPECT_EQ(gradient.pixel(19, 5)[3], 255);
}

TEST(Drawing, TextInksOnlyItsMeasuredBox)
{
    Font font = Font::named("TradeGothicLTCom-BdCn20", 20);
    std::string text = "Mar 5 2024  14:07:09";
    TextLayout layout = TextLayout::make(text, font);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_GT(layout.size.width, 100);
    EXPECT_DOUBLE_EQ(layout.size.height, font.lineHeight());

    BitmapContext context({300, 60});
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
    EXPECT_GT(inked, 200);
}

TEST(Drawing, FontNamesMapThroughTheTable)
{
    EXPECT_EQ(fonttable::fontFileForName("TradeGothicLTCom-BdCn20").filename(), "DejaVuSansCondensed-Bold.ttf");
    EXPECT_EQ(fonttable::fontFileForName("HelveticaNeue-Bold").filename(), "DejaVuSans-Bold.ttf");
    EXPECT_FALSE(fonttable::isKnownFontName("NoSuchFont"));
    EXPECT_EQ(fonttable::fontFileForName("NoSuchFont").filename(), "DejaVuSans.ttf");

    // The condensed face is narrower than the regular one, and text widths scale with the size.
    std::string text = "Saving Photos";
    EXPECT_LT(Font::named("TradeGothicLTCom-BdCn20", 16).widthOfText(text), Font::boldSystemFont(16).widthOfText(text));
    EXPECT_NEAR(Font::named("HelveticaNeue", 32).widthOfText(text),
                2 * Font::named("HelveticaNeue", 16).widthOfText(text), 1e-6);
}

TEST(Drawing, TextWrapsBetweenWordsAndInsideLongWords)
{
    Font font = Font::named("HelveticaNeue", 14);
    double width = font.widthOfText("Please Select");
    TextLayout layout = TextLayout::make("Please Select Images\nto Save", font, width);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].text, "Please Select");
    EXPECT_EQ(layout.lines[1].text, "Images");
    EXPECT_EQ(layout.lines[2].text, "to Save");
    EXPECT_DOUBLE_EQ(layout.size.height, 3 * font.lineHeight());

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
            uint8_t v = x % 2 ? 255 : 0;
            uint8_t* p = stripes.pixel(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    Bitmap half = resampleBitmap(stripes, 32, 8);
    for (int x = 4; x < 28; ++x)
        EXPECT_NEAR(half.pixel(x, 4)[0], 128, 3) << x;

    Bitmap flat = testimages::solidBitmap(37, 23, 200, 100, 50, 255);
    for (auto [w, h] : {std::pair{10, 7}, std::pair{80, 61}, std::pair{37, 1}}) {
        Bitmap scaled = resampleBitmap(flat, w, h);
        EXPECT_EQ(scaled.pixels, testimages::solidBitmap(w, h, 200, 100, 50, 255).pixels);
    }
}

TEST(Scaling, FitUprightTurnsAndNeverEnlarges)
{
    Image right(testimages::photoLikeBitmap(400, 300), ImageOrientation::Right, 2);
    auto fitted = imageScaledToFitUpright(right, 100);
    ASSERT_TRUE(fitted.ok());
    EXPECT_EQ(fitted->orientation(), ImageOrientation::Up);
    EXPECT_EQ(fitted->scale(), 1);
    EXPECT_EQ(fitted->pixelWidth(), 75);
    EXPECT_EQ(fitted->pixelHeight(), 100);

    auto unchanged = imageScaledToFitUpright(right, 1000);
    ASSERT_TRUE(unchanged.ok());
    EXPECT_EQ(unchanged->pixelWidth(), 300);
    EXPECT_EQ(unchanged->pixelHeight(), 400);
    EXPECT_EQ((*unchanged->bitmap())->pixels,
              bitmapApplyingOrientation(**right.bitmap(), ImageOrientation::Right).pixels);
}
