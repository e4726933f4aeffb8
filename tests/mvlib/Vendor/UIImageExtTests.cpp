/*
 * Exercises the image helpers on small generated bitmaps: loading a named PNG from a temporary
 * bundle directory with an optional tablet variant, reloading it uncached, aspect-fit and plain
 * scaling, baking an orientation into the pixels, applying an affine transform, and mapping
 * orientation numbers to EXIF values. The BundleImages fixture writes solid squares whose side
 * differs per file, so the loaded image's pixel width tells which file was read. The orientation
 * and transform tests read channel 0 of a coordinateBitmap pixel as its stored column and channel
 * 1 as its stored row.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

namespace uiimageexttests {

namespace {

class BundleImages : public TempHome {
protected:
    // Encodes a solid square of the given side as PNG and writes it under the temporary home; an
    // ASSERT failure here only leaves this helper, so the calling test goes on without the file.
    void addPng(const std::string& name, int side)
    {
        auto png = imagePNGRepresentation(Image(testimages::solidBitmap(side, side, 200, 0, 0)));
        ASSERT_TRUE(png.ok());
        ASSERT_TRUE(files::writeAtomically(home() / name, *png).ok());
    }

    // Builds a new Bundle over the temporary home on each call rather than keeping one.
    Bundle bundle() const { return Bundle(home()); }
};

}

TEST_F(BundleImages, TabletVariantIsPreferredOnlyOnTabletsAndOnlyWhenPresent)
{
    addPng("Icon.png", 4);
    addPng("Icon-iPad.png", 8);
    addPng("Plain.png", 5);
    addPng("Badge", 6);        // a name without an extension
    addPng("Badge-iPad", 9);   // never asked for: the variant of "Badge" is "Badge-iPad."
    Bundle images = bundle();

    struct Case {
        const char* name;
        bool isPad;
        int side;
    };
    // A side of 0 means no image is expected; for example "Icon.png" yields the 8-pixel variant
    // only when isPad is true, while "Plain.png" has no variant and gives 5 either way.
    for (auto [name, isPad, side] : std::initializer_list<Case>{{"Icon.png", true, 8},
                                                                {"Icon.png", false, 4},
                                                                {"Plain.png", true, 5},
                                                                {"Plain.png", false, 5},
                                                                {"Badge", true, 6},
                                                                {"Missing.png", true, 0},
                                                                {"Missing.png", false, 0}}) {
        SCOPED_TRACE(std::string(name) + (isPad ? " on a tablet" : " on a phone"));
        Image image = UIImageExt::sizedImageNamed(name, isPad, images);
        EXPECT_EQ(image.isNull(), side == 0);
        // A null image is also expected to report a pixel width of 0, so one check covers both the
        // missing and the found cases.
        EXPECT_EQ(image.pixelWidth(), side);
    }
}

TEST_F(BundleImages, EveryLoadReadsTheFileAgainAndBadFilesGiveNoImage)
{
    addPng("Button.png", 4);
    EXPECT_EQ(UIImageExt::imageNamedNC("Button.png", bundle()).pixelWidth(), 4);
    // Rewriting the same name with a 7-pixel square and loading again must give 7, so nothing from
    // the first load may be reused.
    addPng("Button.png", 7);
    EXPECT_EQ(UIImageExt::imageNamedNC("Button.png", bundle()).pixelWidth(), 7);

    auto png = imagePNGRepresentation(Image(testimages::solidBitmap(16, 16, 1, 0, 0)));
    ASSERT_TRUE(png.ok());
    // Keeping only the first half of the PNG bytes makes the data undecodable; the loader must
    // return a null image rather than a partial one.
    png->resize(png->size() / 2);
    ASSERT_TRUE(files::writeAtomically(home() / "Broken.png", *png).ok());
    EXPECT_TRUE(UIImageExt::imageNamedNC("Broken.png", bundle()).isNull());
}

TEST(UIImageExt, AspectScalingWorksOnTheStoredBitmapAndKeepsTheOrientation)
{
    struct Case {
        int width;
        int height;
        ImageOrientation orientation;
        int outWidth;
        int outHeight;
    };
    // The fit factor is the smaller of the two ratios: 400x300 into 100x100 uses min(0.25, 0.333)
    // = 0.25 and gives 100x75, while 50x25 uses min(2, 4) = 2 and gives 100x50.
    for (auto [width, height, orientation, outWidth, outHeight] :
         std::initializer_list<Case>{{400, 300, ImageOrientation::Up, 100, 75},
                                     {50, 25, ImageOrientation::Up, 100, 50},           // enlarged
                                     {400, 300, ImageOrientation::Right, 100, 75}}) {   // fitted along the stored axes
        Image scaled = UIImageExt::imageWithImageScaledWithAspectToSize(
            Image(testimages::solidBitmap(width, height, 90, 0, 0), orientation), {100, 100});
        EXPECT_EQ(scaled.pixelWidth(), outWidth);
        EXPECT_EQ(scaled.pixelHeight(), outHeight);
        EXPECT_EQ(scaled.orientation(), orientation);
        EXPECT_EQ(scaled.scale(), 1);
    }
    // Plain scaling ignores the aspect: 40x30 becomes exactly 10x20.
    Image stretched = UIImageExt::scaleImageToSize(Image(testimages::solidBitmap(40, 30, 90, 0, 0)), {10, 20});
    EXPECT_EQ(stretched.size(), (Size{10, 20}));
}

TEST(UIImageExt, ApplyingAnOrientationTurnsThePixelsUpright)
{
    // Stored: one row, A then B.
    Bitmap row = testimages::coordinateBitmap(2, 1);
    struct Case {
        int orientation;
        int width;
        int height;
        uint8_t topLeftColumn;
    };
    for (auto [orientation, width, height, topLeftColumn] :
         std::initializer_list<Case>{{0, 2, 1, 0},
                                     {1, 2, 1, 1},   // up; down: turned over, B first
                                     {2, 1, 2, 1},
                                     {3, 1, 2, 0},   // left: counter-clockwise, B on top; right: clockwise, A on top
                                     {4, 2, 1, 1},
                                     {5, 2, 1, 0},   // up-mirrored: B first; down-mirrored: top and bottom swap only
                                     {6, 1, 2, 0},
                                     {7, 1, 2, 1}}) {
        // The input is tagged Down, yet case 0 leaves the row as stored, so only the number passed
        // decides the turn, and each result is tagged Up.
        Image baked = UIImageExt::imageWithImageByApplyingOrientation(Image(row, ImageOrientation::Down), orientation);
        ASSERT_FALSE(baked.isNull());
        EXPECT_EQ(baked.orientation(), ImageOrientation::Up);
        EXPECT_EQ(baked.pixelWidth(), width) << orientation;
        EXPECT_EQ(baked.pixelHeight(), height) << orientation;
        EXPECT_EQ((*baked.bitmap())->pixel(0, 0)[0], topLeftColumn) << orientation;
    }
}

TEST(UIImageExt, TransformIsAppliedInBitmapCoordinates)
{
    Bitmap stored = testimages::coordinateBitmap(4, 3);
    Image image(stored, ImageOrientation::Right);   // the orientation plays no part
    Image same = UIImageExt::imageWithImageWithSizeByApplyingTransform(image, {4, 3}, AffineTransform::identity());
    // With the identity transform the output bytes equal the stored bitmap, so the Right
    // orientation is not applied.
    EXPECT_EQ((*same.bitmap())->pixels, stored.pixels);

    // Up by one in bitmap coordinates is one row higher on screen.
    Image raised =
        UIImageExt::imageWithImageWithSizeByApplyingTransform(image, {4, 3}, AffineTransform::translation(1, 1));
    // The translation also moves one column right: output (1, 0) shows stored column 0, row 1,
    // while output column 0 and row 2 have no source pixel and keep channel 3 at zero.
    const Bitmap& moved = **raised.bitmap();
    EXPECT_EQ(moved.pixel(1, 0)[1], 1);   // shows stored (0, 1)
    EXPECT_EQ(moved.pixel(1, 0)[0], 0);
    EXPECT_EQ(moved.pixel(0, 0)[3], 0);   // uncovered
    EXPECT_EQ(moved.pixel(1, 2)[3], 0);
}

TEST(UIImageExt, ExifOrientationNumbers)
{
    struct Case {
        int orientation;
        int exif;
    };
    // Numbers 0 to 7 map to EXIF values, for example 3 gives 6; 8, -1 and 100 fall outside that
    // range and give 0.
    for (auto [orientation, exif] : std::initializer_list<Case>{
             {0, 1}, {1, 3}, {2, 8}, {3, 6}, {4, 2}, {5, 4}, {6, 5}, {7, 7}, {8, 0}, {-1, 0}, {100, 0}}) {
        EXPECT_EQ(UIImageExt::exifOrientationFromImageOrientation(orientation), exif) << orientation;
    }
}

}
