#include "src/Classes/PhotoManager/CameraRollMetadata.h"

#include <cstdio>

#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

namespace camerarollmetadata {

namespace IP = ImageProperty;

namespace {

plist::Dict& dictionaryIn(plist::Dict& properties, const char* key)
{
    plist::Value& value = properties[key];
    if (!value.isDict())
        value = plist::Dict{};
    return *value.dictPtr();
}

const plist::Value& member(const plist::Dict& dictionary, const char* key)
{
    static const plist::Value null;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? null : it->second;
}

}

plist::Dict propertiesForSaving(plist::Dict properties, const plist::Dict& storedMetadata, int exifOrientation)
{
    plist::Dict& exif = dictionaryIn(properties, IP::ExifDictionary);
    plist::Dict& tiff = dictionaryIn(properties, IP::TIFFDictionary);

    const plist::Value& time = member(storedMetadata, photofiles::kMetadataTimeKey);
    if (time.isNumber()) {
        // POSIX digits whatever the user's locale, as EXIF requires.
        static const DateFormatter formatter(kDateFormat, "", "en_US_POSIX");
        std::string date = formatter.stringFromDate(time.numberOr(0));
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%0.3f", time.numberOr(0));
        exif[IP::ExifDateTimeOriginal] = date;
        exif[IP::ExifDateTimeDigitized] = date;
        exif[kCaptureTimeKey] = std::string(seconds);
        tiff[IP::TIFFDateTime] = date;
    }
    tiff[IP::TIFFMake] = kMake;
    tiff[IP::TIFFModel] = kModel;

    if (const plist::Value& gps = member(storedMetadata, photofiles::kMetadataGpsKey); gps.isDict())
        properties[IP::GPSDictionary] = gps;

    exif[IP::Orientation] = exifOrientation;
    tiff[IP::TIFFOrientation] = exifOrientation;
    properties[IP::Orientation] = exifOrientation;
    if (const plist::Value& width = member(properties, IP::PixelWidth); width.isNumber())
        exif[IP::ExifPixelXDimension] = width;
    if (const plist::Value& height = member(properties, IP::PixelHeight); height.isNumber())
        exif[IP::ExifPixelYDimension] = height;
    return properties;
}

Result<plist::Data> dataForSaving(std::span<const uint8_t> data, const plist::Dict& storedMetadata, int exifOrientation)
{
    auto properties = copyImageProperties(data);
    if (!properties)
        return properties.error();
    return imageDataWithProperties(data, propertiesForSaving(std::move(*properties), storedMetadata, exifOrientation));
}

}
