/*
 * Tests DrawWatermark: stampText formats a date, stampFontSize and stampRect size and place the
 * stamp, drawWatermark draws given text, addDateTime joins formatting and drawing, and
 * imageFromImageReplacing also turns the picture upright at scale 1 and consumes its source. Dates
 * come from mktime, so the expected strings hold in any local time zone. The file defines its own
 * cairo_show_text, which runs the beforeTextDrawn hook before forwarding. One test uses that hook
 * to check that the source bitmap is already gone by the time any text is drawn.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"

#include "platform/graphics/Font.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>

#include <cairo.h>
#include <dlfcn.h>

namespace drawwatermarktests {

namespace {

// Runs before each line of text is drawn into a picture, while a test sets it.
std::function<void()> beforeTextDrawn;

}

// Every text drawn into a picture passes here on its way to cairo, so a test can see what was still alive then.
extern "C" void cairo_show_text(cairo_t* cairo, const char* utf8)
{
    using Real = void (*)(cairo_t*, const char*);
    // RTLD_NEXT finds the next definition after this one, which is cairo's own, and the static
    // keeps that lookup to the first call.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "cairo_show_text"));
    // The hook is global, so it only runs while a test has set it.
    if (beforeTextDrawn)
        beforeTextDrawn();
    real(cairo, utf8);
}

namespace {

// 5 March 2024, 14:07:09 on the device's clock.
double localMarchFifth()
{
    // tm_mon counts from 0 (2 is March) and tm_year from 1900, and a tm_isdst of -1 lets mktime
    // choose daylight saving for that local date.
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 14;
    time.tm_min = 7;
    time.tm_sec = 9;
    time.tm_isdst = -1;
    return double(std::mktime(&time));
}

// Every pixel that differs between the two lies in `allowed`; returns how many differ.
int differingPixelsOutside(const Bitmap& a, const Bitmap& b, const Rect& allowed, int& outside)
{
    // Four bytes are compared per pixel, and b is read at a's coordinates, so both bitmaps need
    // the same size.
    int differing = 0;
    outside = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!std::equal(a.pixel(x, y), a.pixel(x, y) + 4, b.pixel(x, y))) {
                ++differing;
                // Each pixel's centre, e.g. (20.5, 200.5), is tested against the allowed
                // rectangle.
                if (!allowed.contains({x + 0.5, y + 0.5}))
                    ++outside;
            }
    return differing;
}

}

TEST(DrawWatermark, StampTextIsTheDeviceDateInTheStampFormat)
{
    // Two spaces separate the date from the time.
    EXPECT_EQ(DrawWatermark::stampText(localMarchFifth()), "Mar 5 2024  14:07:09");
}

TEST(DrawWatermark, StampChangesOnlyItsCornerAndDrawsTheFormattedText)
{
    Bitmap photo = testimages::photoLikeBitmap(320, 240);
    Image image(photo);
    double date = localMarchFifth();
    Image stamped = DrawWatermark::addDateTime(image, date);
    ASSERT_FALSE(stamped.isNull());
    EXPECT_EQ(stamped.size(), (Size{320, 240}));

    // The same pixels as the text drawn by hand: the date went through the formatter.
    EXPECT_EQ((*stamped.bitmap())->pixels,
              (*DrawWatermark::drawWatermark(image, "Mar 5 2024  14:07:09").bitmap())->pixels);

    // The stamp sits 20 points in from the left edge and 20 up from the bottom.
    Rect corner = DrawWatermark::stampRect({320, 240}, "Mar 5 2024  14:07:09");
    EXPECT_DOUBLE_EQ(corner.x(), 20);
    EXPECT_DOUBLE_EQ(corner.maxY(), 240 - 20);
    int outside = 0;
    int changed = differingPixelsOutside(photo, **stamped.bitmap(), corner.integral(), outside);
    EXPECT_EQ(outside, 0);
    // At least a tenth of the corner's area must change, so some text was really drawn.
    EXPECT_GT(changed, int(corner.width() * corner.height() / 10));
}

TEST(DrawWatermark, StampIsDrawnOnTheUprightPictureAtOnePixelAPoint)
{
    // A portrait photo stored on its side, at twice the points' resolution.
    Bitmap stored = testimages::photoLikeBitmap(404, 302);
    // 404×302 stored pixels turned upright at scale 2 give 151×202 points: 302/2 wide and 404/2
    // high.
    Image portrait(stored, ImageOrientation::Right, 2);
    Image stamped = DrawWatermark::imageFromImageReplacing(portrait, localMarchFifth());
    ASSERT_FALSE(stamped.isNull());
    EXPECT_EQ(stamped.orientation(), ImageOrientation::Up);
    EXPECT_EQ(stamped.scale(), 1);
    EXPECT_EQ(stamped.pixelWidth(), 151);
    EXPECT_EQ(stamped.pixelHeight(), 202);

    // Away from the corner the picture is the stored one turned clockwise (and halved).
    const Bitmap& out = **stamped.bitmap();
    Rect corner = DrawWatermark::stampRect({151, 202}, DrawWatermark::stampText(localMarchFifth())).integral();
    // The stamp starts below row 100, so pixel (0, 0) lies outside it.
    EXPECT_GT(corner.y(), 100);
    const uint8_t* topLeft = out.pixel(0, 0);
    // Turning the stored bitmap clockwise brings its bottom-left pixel (0, 301) to the upright
    // top-left; a tolerance of 12 allows for the halving.
    const uint8_t* storedBottomLeft = stored.pixel(0, 301);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(topLeft[c], storedBottomLeft[c], 12);
}

TEST(DrawWatermark, StampSizeFollowsThePictureHeightWithoutBounds)
{
    std::string text = "Mar 5 2024  14:07:09";
    Rect small = DrawWatermark::stampRect({75, 100}, text);
    Rect large = DrawWatermark::stampRect({3024, 4032}, text);
    // The font size scales with the picture height and has no clamp: 4032 / 100 = 40.32.
    EXPECT_NEAR(DrawWatermark::stampFontSize({3024, 4032}) / DrawWatermark::stampFontSize({75, 100}), 40.32, 1e-9);
    // The stamp's height is exactly one line of the stamp font at that size.
    EXPECT_NEAR(small.height(),
                Font::named("TradeGothicLTCom-BdCn20", DrawWatermark::stampFontSize({75, 100})).lineHeight(), 1e-9);
    EXPECT_NEAR(large.height() / small.height(), 40.32, 1e-9);
    // Width comes from measured text, so its ratio gets a looser tolerance than the height's.
    EXPECT_NEAR(large.width() / small.width(), 40.32, 1e-6);
    for (const auto& [rect, height] : {std::pair{small, 100.0}, std::pair{large, 4032.0}}) {
        EXPECT_DOUBLE_EQ(rect.x(), 20);
        EXPECT_DOUBLE_EQ(rect.maxY(), height - 20);
    }
}

TEST(DrawWatermark, TheWholeStampLiesInsideMovieFramesOfEverySize)
{
    // The movie sizes that carry a stamp, each landscape and portrait, and the widest dates of a year.
    for (Size landscape : {Size{640, 360}, Size{480, 360}, Size{1280, 720}, Size{1920, 1080}})
        for (Size frame : {landscape, Size{landscape.height, landscape.width}})
            for (const char* text : {"May 28 2026  20:08:08", "Dec 30 2026  23:48:08", "Mar 5 2024  14:07:09"}) {
                // Every frame size and orientation is paired with each of the three dates.
                const Rect stamp = DrawWatermark::stampRect(frame, text).integral();
                EXPECT_LE(stamp.maxX(), frame.width) << frame.width << "x" << frame.height << " " << text;
                Image black(testimages::solidBitmap(int(frame.width), int(frame.height), 0, 0, 0));
                const Image stamped = DrawWatermark::drawWatermark(black, text);
                const Bitmap& out = **stamped.bitmap();
                int rightmost = -1;
                // Over the stamp's rows, the rightmost pixel with a red value above zero marks
                // where the text ends.
                for (int y = int(stamp.y()); y < int(stamp.maxY()); ++y)
                    for (int x = 0; x < out.width; ++x)
                        if (out.pixel(x, y)[0] > 0)
                            rightmost = std::max(rightmost, x);
                // The lit pixels must reach past 90% of the stamp's width, so the last figures
                // were drawn.
                EXPECT_GT(rightmost, int(stamp.x() + stamp.width() * 0.9)) << text;   // every figure drawn
                // A lit pixel in the last column would mean the text ran to the frame's edge.
                EXPECT_LT(rightmost, out.width - 1) << frame.width << "x" << frame.height << " " << text;
            }
}

TEST(DrawWatermark, ReplacingLetsTheSourceGo)
{
    Image source(testimages::photoLikeBitmap(64, 48));
    // The weak pointer only watches the bitmap; it does not keep it alive.
    std::weak_ptr<const Bitmap> pixels = *source.bitmap();
    Image stamped = DrawWatermark::imageFromImageReplacing(std::move(source), localMarchFifth());
    // The bitmap has expired once the call returns, so nothing still holds the moved-in source.
    EXPECT_TRUE(pixels.expired());
    EXPECT_FALSE(stamped.isNull());
}

TEST(DrawWatermark, TheStampIsLightGreyOverAnyPicture)
{
    Image black(testimages::solidBitmap(320, 240, 0, 0, 0));
    Image stamped = DrawWatermark::addDateTime(black, localMarchFifth());
    ASSERT_FALSE(stamped.isNull());
    const Bitmap& out = **stamped.bitmap();
    int brightest = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = out.pixel(x, y);
            // Equal red, green and blue in every pixel means the stamp adds no tint.
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;   // no tint
            brightest = std::max(brightest, int(p[0]));
        }
    // Over black, the brightest pixel should be about 0.9 × 255 = 229.5, within 1.5.
    EXPECT_NEAR(brightest, 0.9 * 255, 1.5);
}

TEST(DrawWatermark, TheSourceIsLetGoBeforeTheTextIsDrawn)
{
    Image source(testimages::photoLikeBitmap(64, 48));
    std::weak_ptr<const Bitmap> pixels = *source.bitmap();
    int texts = 0;
    bool sourceAliveAtText = false;
    // The hook counts drawn texts and records whether the source bitmap was alive at any of them.
    beforeTextDrawn = [&] {
        ++texts;
        sourceAliveAtText = sourceAliveAtText || !pixels.expired();
    };
    Image stamped = DrawWatermark::imageFromImageReplacing(std::move(source), localMarchFifth());
    // The hook is cleared at once so no other test's drawing triggers it.
    beforeTextDrawn = nullptr;
    ASSERT_FALSE(stamped.isNull());
    EXPECT_GT(texts, 0);
    EXPECT_FALSE(sourceAliveAtText);
}

}
