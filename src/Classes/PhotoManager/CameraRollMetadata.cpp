/*
 * Writes a stored photo's capture metadata into image data before it is saved. propertiesForSaving
 * makes sure {Exif} and {TIFF} are dictionaries. It then sets the capture dates and sub-seconds,
 * the maker and model, the stored GPS fix, the orientation and the pixel dimensions. The two data
 * functions copy the data's own properties and pass them through it. They write the result back
 * with imageDataWithProperties and return any copy error unchanged.
 */
#include "src/Classes/PhotoManager/CameraRollMetadata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

namespace camerarollmetadata {

namespace IP = ImageProperty;

namespace {

plist::Dict& dictionaryIn(plist::Dict& properties, const char* key)
{
    // operator[] inserts a missing key, and a value that is not a dictionary is replaced by an
    // empty one, so later writes always have a dictionary to land in.
    plist::Value& value = properties[key];
    if (!value.isDict())
        value = plist::Dict{};
    return *value.dictPtr();
}

const plist::Value& member(const plist::Dict& dictionary, const char* key)
{
    // A static null lets a missing key still return a reference, and every type check on it fails.
    static const plist::Value null;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? null : it->second;
}

// A pixel size given as a number or as decimal text.
std::optional<int64_t> pixelCount(const plist::Value& value)
{
    if (value.isNumber())
        return int64_t(value.numberOr(0));
    const std::string text = value.stringOr("");
    char* end = nullptr;
    const long long parsed = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    // The text must parse to its end and not be negative: "4032" gives 4032, while "4032px", "-1"
    // and "" give nullopt.
    if (text.empty() || *end != '\0' || parsed < 0)
        return std::nullopt;
    return int64_t(parsed);
}

}

plist::Dict propertiesForSaving(plist::Dict properties, const plist::Dict& storedMetadata, int exifOrientation)
{
    plist::Dict& exif = dictionaryIn(properties, IP::ExifDictionary);
    plist::Dict& tiff = dictionaryIn(properties, IP::TIFFDictionary);

    const plist::Value& time = member(storedMetadata, photofiles::kMetadataTimeKey);
    // Without a numeric "time" the dates, sub-seconds and "qxZT-Time" stay as the data has them.
    if (time.isNumber()) {
        // POSIX digits whatever the user's locale, as EXIF requires. Never destroyed: a save step that runs while
        // the process exits must not find it gone.
        static const DateFormatter& formatter = *new DateFormatter(kDateFormat, "", "en_US_POSIX");
        const double captured = time.numberOr(0);
        std::string date = formatter.stringFromDate(captured);
        char seconds[64];
        // For example 1704067200.25 becomes "1704067200.250".
        std::snprintf(seconds, sizeof seconds, "%0.3f", captured);
        // The sub-seconds belong to the seconds beside them: a photo's own (the camera's, of another moment) would
        // make a capture time that is neither.
        char milliseconds[8];
        std::snprintf(milliseconds, sizeof milliseconds, "%03d",
                      std::clamp(int(std::floor((captured - std::floor(captured)) * 1000)), 0, 999));
        exif[IP::ExifDateTimeOriginal] = date;
        exif[IP::ExifDateTimeDigitized] = date;
        exif[IP::ExifSubsecTimeOriginal] = std::string(milliseconds);
        exif[IP::ExifSubsecTimeDigitized] = std::string(milliseconds);
        exif[IP::ExifSubsecTime] = std::string(milliseconds);
        exif[kCaptureTimeKey] = std::string(seconds);
        tiff[IP::TIFFDateTime] = date;
    }
    // The maker and model are written whether or not the photo has a capture time.
    tiff[IP::TIFFMake] = kMake;
    tiff[IP::TIFFModel] = kModel;

    if (const plist::Value& gps = member(storedMetadata, photofiles::kMetadataGpsKey); gps.isDict())
        properties[IP::GPSDictionary] = gps;

    exif[IP::Orientation] = exifOrientation;
    tiff[IP::TIFFOrientation] = exifOrientation;
    // The orientation is written in {Exif}, in {TIFF} and at the top level, so every reader sees
    // the same value.
    properties[IP::Orientation] = exifOrientation;
    // The pixel size as "%d" text at the top level, and as the numbers EXIF's integer tags need in {Exif}.
    for (auto [key, exifKey] :
         {std::pair{IP::PixelWidth, IP::ExifPixelXDimension}, std::pair{IP::PixelHeight, IP::ExifPixelYDimension}}) {
        // A size that is missing or does not parse leaves both keys as they are. A width of 4032
        // becomes the text "4032" at the top level and the number 4032 in {Exif}.
        if (std::optional<int64_t> pixels = pixelCount(member(properties, key))) {
            properties[key] = std::to_string(*pixels);
            exif[exifKey] = *pixels;
        }
    }
    return properties;
}

Result<plist::Data> capturedDataForSaving(std::span<const uint8_t> data, const plist::Dict& storedMetadata)
{
    auto properties = copyImageProperties(data);
    if (!properties)
        return properties.error();
    // An orientation of 0 from orientationIn is written as 1.
    const int orientation = exifproperties::orientationIn(*properties);
    return imageDataWithProperties(
        data, propertiesForSaving(std::move(*properties), storedMetadata, orientation == 0 ? 1 : orientation));
}

Result<plist::Data> dataForSaving(std::span<const uint8_t> data, const plist::Dict& storedMetadata, int exifOrientation)
{
    auto properties = copyImageProperties(data);
    if (!properties)
        return properties.error();
    return imageDataWithProperties(data, propertiesForSaving(std::move(*properties), storedMetadata, exifOrientation));
}

}
