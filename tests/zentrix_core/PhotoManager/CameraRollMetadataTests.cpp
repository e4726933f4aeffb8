/*
 * Checks camerarollmetadata::dataForSaving, which re-encodes a photo's data with the metadata the
 * library copy should carry. capturedPhoto builds a 40×30 JPEG or HEIC that already has its own
 * dates, maker, GPS and a 4032 pixel dimension. Each test can therefore tell the values taken from
 * the stored dictionary (a time and a gps entry) from those the photo brought. The last argument
 * is the orientation asked for.
 */
#include "src/Classes/PhotoManager/CameraRollMetadata.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <optional>

namespace camerarollmetadatatests {

namespace IP = ImageProperty;

namespace {

// A captured photo with its own dates, maker and fix, 40 x 30 stored, tagged with an orientation when given.
plist::Data capturedPhoto(ImageFormat format, std::optional<int> orientation = std::nullopt)
{
    // Every value here differs from what the tests pass in, so any value that survives shows it
    // was not overwritten.
    plist::Dict own{
        {IP::ExifDictionary,
         plist::Dict{{IP::ExifDateTimeOriginal, "2020:01:01 00:00:00"},
                     {IP::ExifSubsecTimeOriginal, "613"},
                     {IP::ExifPixelXDimension, 4032}}},
        {IP::TIFFDictionary, plist::Dict{{IP::TIFFMake, "Camera maker"}, {IP::TIFFDateTime, "2020:01:01 00:00:00"}}},
        {IP::GPSDictionary, plist::Dict{{IP::GPSLatitude, 10.0}, {IP::GPSLongitude, 20.0}, {IP::GPSAltitude, 300.0}}},
    };
    if (orientation)
        own[IP::Orientation] = *orientation;
    return encodeImage(Image(testimages::photoLikeBitmap(40, 30)), format, 0.8, own).value();
}

// A southern, western fix with its references set, unlike the photo's own unsigned 10, 20 and 300.
const plist::Dict kStoredGps{{IP::GPSLatitude, 33.9},
                             {IP::GPSLatitudeRef, "S"},
                             {IP::GPSLongitude, 70.6},
                             {IP::GPSLongitudeRef, "W"},
                             {IP::GPSAltitude, 5.0}};

}

TEST(CameraRollMetadata, TheSavedCopyCarriesTheCaptureTimeMakerFixAndItsOwnSize)
{
    // The .25 fraction must come out as subseconds 250 and as qxZT-Time 1709644029.250, with three
    // decimals.
    const double time = 1709644029.25;
    const std::string date = DateFormatter("yyyy:MM:dd HH:mm:ss").stringFromDate(time);
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Heic}) {
        SCOPED_TRACE(typeIdentifierOfFormat(format));
        auto saved = camerarollmetadata::dataForSaving(capturedPhoto(format),
                                                       plist::Dict{{"time", time}, {"gps", kStoredGps}}, 6);
        ASSERT_TRUE(saved);
        auto read = copyImageProperties(*saved);
        ASSERT_TRUE(read);
        plist::Value properties(*read);
        const plist::Value& exif = properties[IP::ExifDictionary];
        const plist::Value& tiff = properties[IP::TIFFDictionary];
        const plist::Value& gps = properties[IP::GPSDictionary];
        EXPECT_EQ(exif[IP::ExifDateTimeOriginal], plist::Value(date));
        EXPECT_EQ(exif[IP::ExifDateTimeDigitized], plist::Value(date));
        EXPECT_EQ(exif["qxZT-Time"], plist::Value("1709644029.250"));
        // The sub-seconds of those dates, not the camera's own of another moment.
        for (const char* subseconds : {IP::ExifSubsecTimeOriginal, IP::ExifSubsecTimeDigitized, IP::ExifSubsecTime})
            EXPECT_EQ(exif[subseconds], plist::Value("250")) << subseconds;
        EXPECT_EQ(tiff[IP::TIFFDateTime], plist::Value(date));
        EXPECT_EQ(tiff[IP::TIFFMake], plist::Value("Tessaro"));
        EXPECT_EQ(tiff[IP::TIFFModel], plist::Value("Zentrix"));
        EXPECT_NEAR(gps[IP::GPSLatitude].numberOr(0), 33.9, 1e-6);
        EXPECT_EQ(gps[IP::GPSLatitudeRef], plist::Value("S"));
        EXPECT_EQ(gps[IP::GPSLongitudeRef], plist::Value("W"));
        EXPECT_NEAR(gps[IP::GPSAltitude].numberOr(0), 5.0, 1e-6);
        EXPECT_EQ(exif[IP::ExifPixelXDimension], plist::Value(40)) << "the data's own size, not the capture's";
        // JPEG keeps the orientation as a tag; for HEIC the 40×30 pixels are turned, so decoding
        // gives width 30.
        if (format == ImageFormat::Jpeg)
            EXPECT_EQ(properties[IP::Orientation], plist::Value(6));
        else
            EXPECT_EQ(Image::decode(*saved).value().pixelWidth(), 30) << "HEIC turns its pixels by the orientation";
    }
}

TEST(CameraRollMetadata, TheSavedCopyCarriesTheOrientationAskedForWhateverTheSourceSays)
{
    // Each source (no tag, 3 or 8) is asked for 1 and for 6, and the result must carry the value
    // asked for.
    for (std::optional<int> tagged : {std::optional<int>(), std::optional<int>(3), std::optional<int>(8)}) {
        for (int asked : {1, 6}) {
            SCOPED_TRACE(testing::Message() << "tagged " << tagged.value_or(0) << ", asked " << asked);
            const plist::Data source = capturedPhoto(ImageFormat::Jpeg, tagged);
            // Confirms the source really carries its tag, or none, before saving.
            ASSERT_EQ(plist::Value(copyImageProperties(source).value())[IP::Orientation],
                      tagged ? plist::Value(*tagged) : plist::Value());
            auto saved = camerarollmetadata::dataForSaving(source, plist::Dict{{"time", 1709644029.25}}, asked);
            ASSERT_TRUE(saved);
            plist::Value properties(copyImageProperties(*saved).value());
            EXPECT_EQ(properties[IP::Orientation], plist::Value(asked));
            // The TIFF orientation may be absent, but if written it must agree with the top-level
            // one.
            const plist::Value& tiffOrientation = properties[IP::TIFFDictionary][IP::TIFFOrientation];
            EXPECT_TRUE(tiffOrientation.isNull() || tiffOrientation == plist::Value(asked));
        }
    }
}

TEST(CameraRollMetadata, WithoutStoredTimeOrFixThePhotosOwnAreKept)
{
    // An empty stored dictionary keeps the photo's own date and GPS and adds no qxZT-Time, yet the
    // maker is still replaced.
    auto saved = camerarollmetadata::dataForSaving(capturedPhoto(ImageFormat::Jpeg), plist::Dict{}, 1);
    ASSERT_TRUE(saved);
    plist::Value properties(copyImageProperties(*saved).value());
    EXPECT_EQ(properties[IP::ExifDictionary][IP::ExifDateTimeOriginal], plist::Value("2020:01:01 00:00:00"));
    EXPECT_TRUE(properties[IP::ExifDictionary]["qxZT-Time"].isNull());
    EXPECT_NEAR(properties[IP::GPSDictionary][IP::GPSAltitude].numberOr(0), 300.0, 1e-6);
    EXPECT_EQ(properties[IP::TIFFDictionary][IP::TIFFMake], plist::Value("Tessaro"));

    // Bytes that are no image give an empty result rather than data.
    EXPECT_FALSE(camerarollmetadata::dataForSaving(plist::Data{'n', 'o', 'p', 'e'}, plist::Dict{}, 1));
}

}
