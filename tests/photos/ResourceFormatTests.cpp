/*
 * Checks that resourceFormatOfData chooses an extension and media type from the bytes alone, for
 * each sample kind. It refuses data that is cut short, unrecognised or empty.
 */
#include "platform/photos/ResourceFormat.h"

#include "tests/photos/PhotoSamples.h"

#include <gtest/gtest.h>

namespace resourceformattests {

using photos::MediaType;

TEST(ResourceFormat, NamesEachKindByItsContentNotByWhatTheCallerSays)
{
    struct Case {
        const char* what;
        plist::Data data;
        std::optional<std::string> extension;   // nullopt: refused
        MediaType mediaType = MediaType::Image;
    };
    // 14 bytes keep the 8-byte header, the 2-byte entry count and only 4 of the first entry's 12,
    // so the directory is incomplete.
    plist::Data truncatedTiff = photosamples::dng();
    truncatedTiff.resize(14);
    plist::Data jpegHeaderOnly = photosamples::jpeg();
    jpegHeaderOnly.resize(3);
    const Case cases[] = {
        {"JPEG", photosamples::jpeg(), "JPG"},
        {"PNG", photosamples::picture(ImageFormat::Png), "PNG"},
        {"HEIC", photosamples::picture(ImageFormat::Heic), "HEIC"},
        {"DNG, little-endian", photosamples::dng(false), "DNG"},
        {"DNG, big-endian", photosamples::dng(true), "DNG"},
        {"plain TIFF", photosamples::dng(false, false), "TIF"},
        {"QuickTime movie", photosamples::movie("qt  "), "MOV", MediaType::Video},
        {"MPEG-4 movie", photosamples::movie("isom"), "MP4", MediaType::Video},
        {"TIFF cut inside its directory", truncatedTiff, std::nullopt},
        {"JPEG signature without a header", jpegHeaderOnly, std::nullopt},
        {"text", plist::Data{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, std::nullopt},
        {"nothing", plist::Data{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto format = photos::resourceFormatOfData(c.data);
        // Whether a format was found must match first; the fields are compared only then.
        ASSERT_EQ(format.has_value(), c.extension.has_value());
        if (format) {
            EXPECT_EQ(format->extension, *c.extension);
            EXPECT_EQ(format->mediaType, c.mediaType);
        }
    }
}

}
