/*
 * Checks how ImageOrientation values map to EXIF orientation numbers and how
 * bitmapApplyingOrientation moves pixels. It uses a 3 x 2 fixture whose pixels encode their own
 * stored coordinates, so each result can be written as a string of letters.
 */
#include "tests/support/TestImages.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <string>

namespace orientationtests {

namespace {

// The stored 3 x 2 fixture, one letter per pixel:  a b c
//                                                  d e f
std::string shownAsLetters(const Bitmap& shown)
{
    std::string letters;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const uint8_t* p = shown.pixel(x, y);   // red is the stored column, green the stored row
            // Red gives the column (0 to 2) and green the row (0 to 1). The letter is 'a' plus row
            // times 3 plus column, so stored pixel (2, 1) is 'f'.
            letters += char('a' + p[1] * 3 + p[0]);
        }
        // Rows are joined by '/', with none after the last.
        letters += y + 1 < shown.height ? "/" : "";
    }
    return letters;
}

}

TEST(Orientation, BakingPutsEveryPixelWhereTheOrientationShowsIt)
{
    struct Case {
        ImageOrientation orientation;
        const char* shown;
    };
    for (auto [orientation, shown] :
         std::initializer_list<Case>{{ImageOrientation::Up, "abc/def"},
                                     {ImageOrientation::Down, "fed/cba"},
                                     {ImageOrientation::UpMirrored, "cba/fed"},
                                     {ImageOrientation::DownMirrored, "def/abc"},
                                     {ImageOrientation::Right, "da/eb/fc"},          // turned clockwise
                                     {ImageOrientation::Left, "cf/be/ad"},           // turned counter-clockwise
                                     {ImageOrientation::LeftMirrored, "ad/be/cf"},   // EXIF 5
                                     {ImageOrientation::RightMirrored, "fc/eb/da"}}) {
        // Right turns the 3 x 2 picture into 2 x 3. Its top row shows the stored bottom-left pixel
        // and then the top-left one, giving "da".
        EXPECT_EQ(shownAsLetters(bitmapApplyingOrientation(testimages::coordinateBitmap(3, 2), orientation)), shown)
            << int(orientation);
    }
}

TEST(Orientation, ExifNumbersMatchThePlatformsValues)
{
    struct Case {
        ImageOrientation orientation;
        int exif;
    };
    for (auto [orientation, exif] : std::initializer_list<Case>{{ImageOrientation::Up, 1},
                                                                {ImageOrientation::UpMirrored, 2},
                                                                {ImageOrientation::Down, 3},
                                                                {ImageOrientation::DownMirrored, 4},
                                                                {ImageOrientation::LeftMirrored, 5},
                                                                {ImageOrientation::Right, 6},
                                                                {ImageOrientation::RightMirrored, 7},
                                                                {ImageOrientation::Left, 8}}) {
        EXPECT_EQ(exifOrientationNumber(orientation), exif);
        EXPECT_EQ(imageOrientationFromExif(exif), orientation);
    }
    // Numbers outside 1 to 8 fall back to Up instead of failing.
    EXPECT_EQ(imageOrientationFromExif(0), ImageOrientation::Up);
    EXPECT_EQ(imageOrientationFromExif(9), ImageOrientation::Up);
}

}
