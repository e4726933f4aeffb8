/*
 * Round-trips photo metadata through the image writers and the reader. Property dictionaries go
 * into JPEG, HEIC and PNG data in one of two ways: at encode time with encodeImage, or onto
 * existing data with imageDataWithProperties. copyImageProperties then reads them back for
 * comparison. Several tests build an EXIF block directly with Exiv2 and pass it to jpeg::encode,
 * so values a property dictionary would never produce reach the reader, such as out-of-range
 * times, orientations and coordinates, or wrong tag types. A rule checked repeatedly is that
 * whatever the reader returns can be written into a copy and read back unchanged, and that a value
 * no tag can hold reads as null instead of failing the write.
 */
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/graphics/JpegCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <limits>
#include <optional>

namespace metadatatests {

namespace IP = ImageProperty;

namespace {

// What the capture path writes: dates, the custom time key, make and model, and a southern fix below sea level.
plist::Dict capturedProperties()
{
    // Latitude and altitude are given signed and without reference keys. The writer stores their
    // magnitudes and derives the references, so expectCapturedValues reads back 33.8568 with "S"
    // and 5.5 with altitude reference 1. GPSVersion goes in as dotted text and comes back as an
    // array of four numbers.
    return plist::Dict{
        {IP::ExifDictionary,
         plist::Dict{{IP::ExifDateTimeOriginal, "2024:03:05 14:07:09"},
                     {IP::ExifDateTimeDigitized, "2024:03:05 14:07:09"},
                     {"qxZT-Time", "1709644029.250"},
                     {IP::ExifExposureTime, 1.0 / 120},
                     {IP::ExifFNumber, 1.8},
                     {IP::ExifISOSpeedRatings, plist::Array{64}}}},
        {IP::TIFFDictionary,
         plist::Dict{{IP::TIFFMake, "Tessaro"}, {IP::TIFFModel, "Zentrix"}, {IP::TIFFDateTime, "2024:03:05 14:07:09"}}},
        {IP::GPSDictionary,
         plist::Dict{{IP::GPSLatitude, -33.8568},
                     {IP::GPSLongitude, 151.2153},
                     {IP::GPSLongitudeRef, "E"},
                     {IP::GPSAltitude, -5.5},
                     {IP::GPSVersion, "2.2.0.0"},
                     {IP::GPSTimeStamp, "03:07:09.25"},
                     {IP::GPSDateStamp, "2024:03:05"}}},
        {IP::Orientation, 6},
    };
}

// Checks every value capturedProperties sets except orientation, which reads differently per
// format (6 for JPEG, 1 for HEIC), so the JPEG and HEIC tests can share it.
void expectCapturedValues(const plist::Value& read)
{
    const plist::Value& exif = read[IP::ExifDictionary];
    EXPECT_EQ(exif[IP::ExifDateTimeOriginal], plist::Value("2024:03:05 14:07:09"));
    EXPECT_EQ(exif[IP::ExifDateTimeDigitized], plist::Value("2024:03:05 14:07:09"));
    EXPECT_EQ(exif["qxZT-Time"], plist::Value("1709644029.250"));
    // Exposure time and f-number are stored as EXIF rationals, so they are compared within a
    // tolerance rather than exactly.
    EXPECT_NEAR(exif[IP::ExifExposureTime].numberOr(0), 1.0 / 120, 1e-12);
    EXPECT_NEAR(exif[IP::ExifFNumber].numberOr(0), 1.8, 1e-12);
    EXPECT_EQ(exif[IP::ExifISOSpeedRatings], plist::Value(plist::Array{64}));

    const plist::Value& tiff = read[IP::TIFFDictionary];
    EXPECT_EQ(tiff[IP::TIFFMake], plist::Value("Tessaro"));
    EXPECT_EQ(tiff[IP::TIFFModel], plist::Value("Zentrix"));
    EXPECT_EQ(tiff[IP::TIFFDateTime], plist::Value("2024:03:05 14:07:09"));

    const plist::Value& gps = read[IP::GPSDictionary];
    // The sign has moved into the reference: -33.8568 went in, and 33.8568 with "S" comes out.
    EXPECT_NEAR(gps[IP::GPSLatitude].numberOr(0), 33.8568, 1e-9);
    EXPECT_EQ(gps[IP::GPSLatitudeRef], plist::Value("S"));
    EXPECT_NEAR(gps[IP::GPSLongitude].numberOr(0), 151.2153, 1e-9);
    EXPECT_EQ(gps[IP::GPSLongitudeRef], plist::Value("E"));
    EXPECT_NEAR(gps[IP::GPSAltitude].numberOr(0), 5.5, 1e-9);
    // In EXIF, altitude reference 1 means below sea level, which matches the -5.5 that went in.
    EXPECT_EQ(gps[IP::GPSAltitudeRef], plist::Value(1));
    EXPECT_EQ(gps[IP::GPSVersion], plist::Value(plist::Array{2, 2, 0, 0}));
    EXPECT_EQ(gps[IP::GPSTimeStamp], plist::Value("03:07:09.25"));
    EXPECT_EQ(gps[IP::GPSDateStamp], plist::Value("2024:03:05"));
}

// Records a test failure carrying the reader's message when reading fails, and returns a default
// Value so the calling test can still continue its lookups.
plist::Value propertiesOf(const plist::Data& data)
{
    auto properties = copyImageProperties(data);
    EXPECT_TRUE(properties.ok()) << (properties.ok() ? "" : properties.error().message);
    return properties.ok() ? plist::Value(*properties) : plist::Value();
}

// A JPEG with no metadata of its own, used as the starting point for rewrites and copies. If
// encoding fails, the test is marked failed and empty data is returned.
plist::Data plainJpeg()
{
    auto data = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(80, 60)), 0.9);
    EXPECT_TRUE(data.ok());
    return data.ok() ? *data : plist::Data{};
}

}

// The two writing paths must give the same read-back. These are encoding with properties, and
// rewriting a plain JPEG with the same properties. The loop runs one set of checks over each
// result.
TEST(ImageProperties, JpegCarriesExifTiffAndGpsValuesBothWaysOfWriting)
{
    auto encoded =
        encodeImage(Image(testimages::photoLikeBitmap(80, 60)), ImageFormat::Jpeg, 0.9, capturedProperties());
    ASSERT_TRUE(encoded.ok()) << encoded.error().message;
    auto rewritten = imageDataWithProperties(plainJpeg(), capturedProperties());
    ASSERT_TRUE(rewritten.ok()) << rewritten.error().message;

    for (const plist::Data* data : {&*encoded, &*rewritten}) {
        plist::Value read = propertiesOf(*data);
        expectCapturedValues(read);
        // Orientation 6 appears both at the top level and inside the TIFF dictionary. The reported
        // size stays the stored 80 x 60, while decoding turns 6 into Right.
        EXPECT_EQ(read[IP::Orientation], plist::Value(6));
        EXPECT_EQ(read[IP::TIFFDictionary][IP::TIFFOrientation], plist::Value(6));
        EXPECT_EQ(read[IP::PixelWidth], plist::Value(80));
        EXPECT_EQ(read[IP::PixelHeight], plist::Value(60));
        auto image = Image::withData(*data);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->orientation(), ImageOrientation::Right);
    }
}

// A rewrite merges the EXIF and TIFF dictionaries key by key but replaces the GPS dictionary
// whole, and it leaves the pixels alone.
TEST(ImageProperties, RewriteMergesExifReplacesGpsAndKeepsPixels)
{
    plist::Dict first = capturedProperties();
    // These extra keys let the test tell a merge from a replacement: the lens model must survive
    // the update, and the speed must not.
    first[IP::ExifDictionary].dictPtr()->emplace(IP::ExifLensModel, "Wide 26mm");
    first[IP::GPSDictionary].dictPtr()->emplace("Speed", 3.5);
    auto original = imageDataWithProperties(plainJpeg(), first);
    ASSERT_TRUE(original.ok());

    // As the save path does: its own dates and key, a stored fix without speed, one key removed.
    plist::Dict update{
        {IP::ExifDictionary,
         plist::Dict{{IP::ExifDateTimeOriginal, "2025:01:02 03:04:05"},
                     {"qxZT-Time", "1735787045.000"},
                     {IP::ExifFNumber, nullptr}}},
        {IP::GPSDictionary,
         plist::Dict{
             {IP::GPSLatitude, 48.85}, {IP::GPSLatitudeRef, "N"}, {IP::GPSLongitude, -2.35}, {IP::GPSAltitude, 35.0}}},
    };
    // The null f-number in the update removes that key instead of writing a value.
    auto updated = imageDataWithProperties(*original, update);
    ASSERT_TRUE(updated.ok()) << updated.error().message;
    plist::Value read = propertiesOf(*updated);

    const plist::Value& exif = read[IP::ExifDictionary];
    EXPECT_EQ(exif[IP::ExifDateTimeOriginal], plist::Value("2025:01:02 03:04:05"));
    // Keys the update does not mention keep the values from the first write.
    EXPECT_EQ(exif[IP::ExifDateTimeDigitized], plist::Value("2024:03:05 14:07:09"));
    EXPECT_EQ(exif["qxZT-Time"], plist::Value("1735787045.000"));
    EXPECT_EQ(exif[IP::ExifLensModel], plist::Value("Wide 26mm"));
    EXPECT_TRUE(exif[IP::ExifFNumber].isNull());
    EXPECT_EQ(read[IP::TIFFDictionary][IP::TIFFMake], plist::Value("Tessaro"));

    const plist::Value& gps = read[IP::GPSDictionary];
    EXPECT_NEAR(gps[IP::GPSLatitude].numberOr(0), 48.85, 1e-9);
    // A longitude of -2.35 with no reference is stored as 2.35 with "W". An altitude of 35 above
    // sea level gives reference 0.
    EXPECT_NEAR(gps[IP::GPSLongitude].numberOr(0), 2.35, 1e-9);
    EXPECT_EQ(gps[IP::GPSLongitudeRef], plist::Value("W"));
    EXPECT_EQ(gps[IP::GPSAltitudeRef], plist::Value(0));
    // Speed and time stamp from the first write are gone because the GPS dictionary was replaced
    // as a whole.
    EXPECT_TRUE(gps["Speed"].isNull());
    EXPECT_TRUE(gps[IP::GPSTimeStamp].isNull());

    auto before = Image::decode(*original), after = Image::decode(*updated);
    ASSERT_TRUE(before.ok() && after.ok());
    // Decoding before and after the rewrite must give exactly the same pixels.
    EXPECT_EQ((*before->bitmap())->pixels, (*after->bitmap())->pixels);
}

TEST(ImageProperties, HeicTakesMetadataAtEncodeAndKeepsPixelsOnRewrite)
{
    Bitmap source = testimages::photoLikeBitmap(96, 64);
    // The 96 x 64 source is encoded with orientation 6.
    auto heic = encodeImage(Image(source), ImageFormat::Heic, 0.8, capturedProperties());
    ASSERT_TRUE(heic.ok()) << heic.error().message;
    plist::Value read = propertiesOf(*heic);
    expectCapturedValues(read);
    // The orientation became the file's rotation, which decoding applies.
    EXPECT_EQ(read[IP::Orientation], plist::Value(1));
    // Width reads 64 from a 96 x 64 source, so the reported size is the one after the rotation is
    // applied.
    EXPECT_EQ(read[IP::PixelWidth], plist::Value(64));

    plist::Dict update{{IP::ExifDictionary, plist::Dict{{"qxZT-Time", "1.500"}}},
                       {IP::TIFFDictionary, plist::Dict{{IP::TIFFModel, "Zentrix 2"}}}};
    // The HEIC rewrite merges like the JPEG one: EXIF and GPS values the update does not name
    // remain.
    auto rewritten = imageDataWithProperties(*heic, update);
    ASSERT_TRUE(rewritten.ok()) << rewritten.error().message;
    plist::Value again = propertiesOf(*rewritten);
    EXPECT_EQ(again[IP::ExifDictionary]["qxZT-Time"], plist::Value("1.500"));
    EXPECT_EQ(again[IP::ExifDictionary][IP::ExifDateTimeOriginal], plist::Value("2024:03:05 14:07:09"));
    EXPECT_EQ(again[IP::TIFFDictionary][IP::TIFFModel], plist::Value("Zentrix 2"));
    EXPECT_EQ(again[IP::GPSDictionary][IP::GPSTimeStamp], plist::Value("03:07:09.25"));

    auto before = Image::decode(*heic), after = Image::decode(*rewritten);
    ASSERT_TRUE(before.ok() && after.ok());
    // Up, because the rotation was applied when decoding; the rewrite also leaves the decoded
    // pixels identical.
    EXPECT_EQ(after->orientation(), ImageOrientation::Up);
    EXPECT_EQ((*before->bitmap())->pixels, (*after->bitmap())->pixels);
}

TEST(ImageProperties, PngIsWrittenUprightWithItsMetadata)
{
    // An image marked Right is encoded as PNG already turned. The 40 x 30 bitmap is stored 30
    // wide, reads back orientation 1 and decodes as Up.
    Image right(testimages::photoLikeBitmap(40, 30), ImageOrientation::Right);
    auto png = encodeImage(right, ImageFormat::Png, 1, capturedProperties());
    ASSERT_TRUE(png.ok()) << png.error().message;
    plist::Value read = propertiesOf(*png);
    EXPECT_EQ(read[IP::TIFFDictionary][IP::TIFFMake], plist::Value("Tessaro"));
    EXPECT_EQ(read[IP::Orientation], plist::Value(1));
    EXPECT_EQ(read[IP::PixelWidth], plist::Value(30));
    auto decoded = Image::decode(*png);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
}

TEST(ImageProperties, UnusableInputGivesAnError)
{
    // Neither reading nor rewriting accepts bytes that are not an image. A JPEG cut to its first
    // 20 bytes is rejected too, instead of being read in part.
    plist::Data garbage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(copyImageProperties(garbage).ok());
    EXPECT_FALSE(imageDataWithProperties(garbage, capturedProperties()).ok());
    plist::Data truncated = plainJpeg();
    truncated.resize(20);
    EXPECT_FALSE(copyImageProperties(truncated).ok());
}

TEST(ImageProperties, GpsTimeOutsideTheDayIsLeftOut)
{
    struct Case {
        const char* stored;
        const char* read;
    };
    // Each case stores the time stamp with Exiv2 as three rationals, bypassing the property
    // writer. The pair gives the text expected back, or nullptr for no time stamp. For example,
    // 925/100 is 9.25 seconds, read as "03:07:09.25". Hour 24 and the 4294967295 terms lie outside
    // a day, so each of them is left out.
    for (auto [stored, read] : std::initializer_list<Case>{{"3/1 7/1 925/100", "03:07:09.25"},
                                                           {"4294967295/1 7/1 9/1", nullptr},
                                                           {"3/1 4294967295/1 9/1", nullptr},
                                                           {"3/1 7/1 4294967295/1", nullptr},
                                                           {"24/1 0/1 0/1", nullptr},
                                                           // A leap second is a time of the day; one past it is not.
                                                           {"23/1 59/1 60/1", "23:59:60"},
                                                           {"23/1 59/1 61/1", nullptr}}) {
        SCOPED_TRACE(stored);
        Exiv2::ExifData exif;
        // A valid latitude, 33 degrees 51 minutes (33.85), is stored as well, so the test can
        // confirm the rest of the GPS dictionary still reads when the time is dropped.
        exif["Exif.GPSInfo.GPSLatitude"] = "33/1 51/1 0/1";
        exif["Exif.GPSInfo.GPSTimeStamp"] = stored;   // exiv2 reads text into the tag's unsigned rationals
        auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
        ASSERT_TRUE(jpeg.ok());
        plist::Value gps = propertiesOf(*jpeg)[IP::GPSDictionary];
        EXPECT_NEAR(gps[IP::GPSLatitude].numberOr(0), 33.85, 1e-9);
        // A dropped time reads as a null Value.
        EXPECT_EQ(gps[IP::GPSTimeStamp], read ? plist::Value(read) : plist::Value());
    }
    // Written from a photo's properties, the same rule holds.
    for (auto [time, kept] :
         std::initializer_list<std::pair<const char*, bool>>{{"23:59:60", true}, {"23:59:61", false}}) {
        SCOPED_TRACE(time);
        // A text time stamp written through imageDataWithProperties is filtered by the same rule.
        auto copy = imageDataWithProperties(plainJpeg(), {{IP::GPSDictionary, plist::Dict{{IP::GPSTimeStamp, time}}}});
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        EXPECT_EQ(propertiesOf(*copy)[IP::GPSDictionary][IP::GPSTimeStamp], kept ? plist::Value(time) : plist::Value());
    }
}

// The writer keeps microseconds: a time stored with more decimals is rounded to them on a rewrite, not dropped.
TEST(ImageProperties, GpsTimeWithMoreThanSixDecimalsSurvivesARewrite)
{
    // stored is the rational triple. read is the text the reader gives. rewritten is the text read
    // after that value is written into a copy.
    struct Case {
        const char* stored;
        const char* read;
        const char* rewritten;
    };
    // 45000005/10000000 is 4.5000005 seconds. It is read with all seven decimals and rounds to six
    // as .500001, while 40000001/10000000 rounds down to .000000. 599999999/10000000 is 59.9999999
    // seconds, which plain rounding would carry to 60, but it is kept at .999999.
    for (auto [stored, read, rewritten] :
         std::initializer_list<Case>{{"3/1 7/1 40000001/10000000", "03:07:04.0000001", "03:07:04.000000"},
                                     {"3/1 7/1 45000005/10000000", "03:07:04.5000005", "03:07:04.500001"},
                                     {"3/1 7/1 4294967295/1000000000", "03:07:04.294967295", "03:07:04.294967"},
                                     {"23/1 59/1 609999999/10000000", "23:59:60.9999999", "23:59:60.999999"},
                                     // Rounding up stays inside the second: no leap second made at midnight.
                                     {"23/1 59/1 599999999/10000000", "23:59:59.9999999", "23:59:59.999999"},
                                     {"3/1 7/1 99999999/10000000", "03:07:09.9999999", "03:07:09.999999"}}) {
        SCOPED_TRACE(stored);
        Exiv2::ExifData exif;
        exif["Exif.GPSInfo.GPSTimeStamp"] = stored;
        auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
        ASSERT_TRUE(jpeg.ok());
        plist::Value properties = propertiesOf(*jpeg);
        ASSERT_EQ(properties[IP::GPSDictionary][IP::GPSTimeStamp], plist::Value(read));
        // The whole dictionary that was read is written into a fresh JPEG, and its time is read
        // back from there.
        auto copy = imageDataWithProperties(plainJpeg(), *properties.dictPtr());
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        EXPECT_EQ(propertiesOf(*copy)[IP::GPSDictionary][IP::GPSTimeStamp], plist::Value(rewritten));
    }
}

// Eight orientations exist: a photo with any other number has none, rather than one a saved copy would drop.
TEST(ImageProperties, AnOrientationOutsideTheEightIsNone)
{
    // 0 and 9 sit just outside the EXIF range 1 to 8, one on each side.
    for (uint16_t stored : {0, 9, 12343}) {
        SCOPED_TRACE(stored);
        Exiv2::ExifData exif;
        exif["Exif.Image.Orientation"] = stored;
        auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
        ASSERT_TRUE(jpeg.ok());
        plist::Value properties = propertiesOf(*jpeg);
        // Both the top-level orientation and the copy in the TIFF dictionary are absent.
        EXPECT_TRUE(properties[IP::Orientation].isNull());
        EXPECT_TRUE(properties[IP::TIFFDictionary][IP::TIFFOrientation].isNull());
    }
    Exiv2::ExifData exif;
    // A valid 6 stored the same way does read, so the nulls above come from the range check and
    // not from this way of storing.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(propertiesOf(*jpeg)[IP::Orientation], plist::Value(6));
}

// No latitude or longitude lies beyond 180 degrees either way: such a coordinate is none, rather than one a copy
// drops. A crafted photo can store the terms as signed numbers.
TEST(ImageProperties, ACoordinateBeyond180DegreesIsNone)
{
    // type is the Exiv2 value type the longitude is stored as. read is the degrees expected, or
    // none.
    struct Case {
        Exiv2::TypeId type;
        const char* stored;
        std::optional<double> read;
    };
    // 4294967295 degrees unsigned, -181 signed, and a signed long of -561968 are all beyond 180.
    // For -179/1 30/1, the minutes are added to the signed degrees: -179 + 30/60 = -178.5, which
    // lies within range and is kept.
    for (auto [type, stored, read] :
         std::initializer_list<Case>{{Exiv2::unsignedRational, "4294967295/1 0/1 0/1", std::nullopt},
                                     {Exiv2::signedRational, "-181/1 0/1 0/1", std::nullopt},
                                     {Exiv2::signedLong, "-561968 0 0", std::nullopt},
                                     {Exiv2::signedRational, "-179/1 30/1 0/1", -178.5}}) {
        SCOPED_TRACE(stored);
        Exiv2::ExifData exif;
        exif["Exif.GPSInfo.GPSLatitude"] = "33/1 51/1 0/1";
        // Creating the value with an explicit type lets the longitude be stored as a signed type.
        // Assigning text through the key, as for the latitude, uses the tag's unsigned rationals.
        auto longitude = Exiv2::Value::create(type);
        // Exiv2's read returns 0 when the text parsed.
        ASSERT_EQ(longitude->read(stored), 0);
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), longitude.get());
        auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
        ASSERT_TRUE(jpeg.ok());
        plist::Value properties = propertiesOf(*jpeg);
        plist::Value gps = properties[IP::GPSDictionary];
        EXPECT_NEAR(gps[IP::GPSLatitude].numberOr(0), 33.85, 1e-9);
        // Out-of-range cases end here; only the in-range case goes on to the copy check.
        if (!read) {
            EXPECT_TRUE(gps[IP::GPSLongitude].isNull());
            continue;
        }
        EXPECT_NEAR(gps[IP::GPSLongitude].numberOr(0), *read, 1e-9);
        // What is read is kept by a copy.
        auto copy = imageDataWithProperties(plainJpeg(), *properties.dictPtr());
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        // The copy is checked only for the presence of the longitude, not its value.
        EXPECT_FALSE(propertiesOf(*copy)[IP::GPSDictionary][IP::GPSLongitude].isNull());
    }
}

TEST(ImageProperties, WhatIsReadCanBeStoredAsAPropertyList)
{
    // A photo without EXIF has no empty dictionaries; text that is not UTF-8 reads as Latin-1.
    plist::Value plain = propertiesOf(plainJpeg());
    // The plain JPEG carries no EXIF, so it has no TIFF dictionary at all, not an empty one.
    EXPECT_EQ(plain.dictPtr()->count(IP::TIFFDictionary), 0u);
    EXPECT_TRUE(plist::serialize(plain, plist::Format::Xml).ok());

    Exiv2::ExifData exif;
    // \xE9 alone is not valid UTF-8, so the reader takes it as Latin-1 and returns it as the UTF-8
    // pair \xC3\xA9.
    exif["Exif.Image.Make"] = "Caf\xE9";
    auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
    ASSERT_TRUE(jpeg.ok());
    plist::Value latin1 = propertiesOf(*jpeg);
    EXPECT_EQ(latin1[IP::TIFFDictionary][IP::TIFFMake], plist::Value("Caf\xC3\xA9"));
    // Both results must serialise as XML property lists.
    EXPECT_TRUE(plist::serialize(latin1, plist::Format::Xml).ok());
}

TEST(ImageProperties, NumbersNoTagCanHoldAreLeftOutAndTheRestIsWritten)
{
    // Each of these is dropped: 1.6e23 is beyond any EXIF integer or rational, NaN has no value,
    // -1e300 cannot be a version byte, and -0.5 cannot be an unsigned rational exposure time. The
    // 2.0 and 12.0 beside them are still written, and the rewrite as a whole succeeds.
    plist::Dict properties{{IP::ExifDictionary,
                            plist::Dict{{IP::ExifISOSpeedRatings, plist::Array{1.6e23}},
                                        {IP::ExifFNumber, 2.0},
                                        {IP::ExifExposureTime, -0.5}}},
                           {IP::GPSDictionary,
                            plist::Dict{{IP::GPSLatitude, 1.6e23},
                                        {IP::GPSLongitude, std::numeric_limits<double>::quiet_NaN()},
                                        {IP::GPSVersion, plist::Array{-1e300, 2, 0, 0}},
                                        {IP::GPSAltitude, 12.0}}}};
    auto rewritten = imageDataWithProperties(plainJpeg(), properties);
    ASSERT_TRUE(rewritten.ok()) << rewritten.error().message;
    plist::Value read = propertiesOf(*rewritten);
    EXPECT_TRUE(read[IP::ExifDictionary][IP::ExifISOSpeedRatings].isNull());
    EXPECT_NEAR(read[IP::ExifDictionary][IP::ExifFNumber].numberOr(0), 2.0, 1e-9);
    EXPECT_TRUE(read[IP::ExifDictionary][IP::ExifExposureTime].isNull());
    EXPECT_TRUE(read[IP::GPSDictionary][IP::GPSLatitude].isNull());
    EXPECT_TRUE(read[IP::GPSDictionary][IP::GPSLongitude].isNull());
    // One bad element drops the whole version array, not just that element.
    EXPECT_TRUE(read[IP::GPSDictionary][IP::GPSVersion].isNull());
    EXPECT_NEAR(read[IP::GPSDictionary][IP::GPSAltitude].numberOr(0), 12.0, 1e-9);
}

// Found by fuzzing: values stored in a wider or another type than their tag's, or a version of bytes that are no
// digits. The reader takes none that a copy could not hold, so a photo written from what was read from it loses
// nothing.
TEST(ImageProperties, AValueNoCopyCouldHoldIsNone)
{
    const char* source = std::getenv("ZENTRIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest, which tells the tests where the sources are";
    struct Case {
        const char* input;
        const char* dictionary;
        const char* key;
    };
    for (auto [input, dictionary, key] :
         std::initializer_list<Case>{{"iso-speed-beyond-16-bits", IP::ExifDictionary, IP::ExifISOSpeedRatings},
                                     {"exif-version-not-digits", IP::ExifDictionary, "ExifVersion"},
                                     {"gps-altitude-reference-beyond-a-byte", IP::GPSDictionary, IP::GPSAltitudeRef},
                                     {"f-number-a-negative-fraction", IP::ExifDictionary, IP::ExifFNumber}}) {
        SCOPED_TRACE(input);
        // Each input is a raw EXIF block read from the source tree and embedded as it is, so it
        // carries value types that assigning through Exiv2 keys would not produce.
        auto block = files::readFile(std::filesystem::path(source) / "fuzz/regressions/exif" / input, kTestFileBytes);
        ASSERT_TRUE(block.ok());
        auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, *block);
        ASSERT_TRUE(jpeg.ok());
        plist::Value read = propertiesOf(*jpeg);
        // The offending key reads as null.
        EXPECT_TRUE(read[dictionary][key].isNull());
        auto copy = imageDataWithProperties(plainJpeg(), *read.dictPtr());
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        plist::Value back = propertiesOf(*copy);
        // The copy's EXIF and GPS dictionaries must equal what was read, key for key, so nothing
        // that was read is lost in writing.
        for (const char* group : {IP::ExifDictionary, IP::GPSDictionary})
            EXPECT_EQ(back[group], read[group]) << group;
    }
    // The same tags stored as their types say still read.
    Exiv2::ExifData exif;
    // The same tags stored in their proper types; each reads back.
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(64);
    exif["Exif.Photo.ExifVersion"] = "48 50 51 50";
    // An altitude reference of 1 stored as text reads back as the number 1; 11/2 is an altitude of
    // 5.5.
    exif["Exif.GPSInfo.GPSAltitudeRef"] = "1";
    exif["Exif.GPSInfo.GPSAltitude"] = "11/2";
    auto jpeg = jpeg::encode(testimages::photoLikeBitmap(16, 16), 0.9, exiv2support::encodeExifBlock(exif));
    ASSERT_TRUE(jpeg.ok());
    plist::Value read = propertiesOf(*jpeg);
    EXPECT_EQ(read[IP::ExifDictionary][IP::ExifISOSpeedRatings], plist::Value(plist::Array{64}));
    EXPECT_EQ(read[IP::ExifDictionary]["ExifVersion"], plist::Value(plist::Array{2, 3, 2}));
    EXPECT_EQ(read[IP::GPSDictionary][IP::GPSAltitudeRef], plist::Value(1));
}

}
