/*
 * Finds a photo's capture time and stamps it on a picture. The number stored in the photo's record
 * is preferred; otherwise the EXIF original date in its image data is used. The PhotoItem overload
 * reads and parses the full image data only when the record has no usable time.
 */
#include "src/Classes/Export/CaptureStamp.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <cmath>

namespace {

std::optional<double> recordedTime(const plist::Dict& record)
{
    // A missing key, a value that is not a number, or a non-finite number all count as no recorded
    // time. Because isNumber is checked first, numberOr's fallback of 0 is never the answer.
    const auto time = record.find(photofiles::kMetadataTimeKey);
    if (time == record.end() || !time->second.isNumber() || !std::isfinite(time->second.numberOr(0)))
        return std::nullopt;
    return time->second.numberOr(0);
}

std::optional<double> fileTime(const plist::Dict& imageProperties)
{
    // With no EXIF dictionary, or no original-date string in it, there is no file time.
    const auto exif = imageProperties.find(ImageProperty::ExifDictionary);
    if (exif == imageProperties.end())
        return std::nullopt;
    const std::string* date = exif->second[ImageProperty::ExifDateTimeOriginal].stringPtr();
    if (!date)
        return std::nullopt;
    // Never destroyed: a share or export may still draw while the process exits.
    static const DateFormatter& formatter = *new DateFormatter(camerarollmetadata::kDateFormat, "", "en_US_POSIX");
    // Parsed with the camera-roll date format under the en_US_POSIX locale, so the user's locale
    // settings do not change how the string is read.
    return formatter.dateFromString(*date);
}

}

std::optional<double> capturestamp::captureDate(const plist::Dict& record, const plist::Dict& imageProperties)
{
    // A recorded time wins even when the file also carries a date.
    if (std::optional<double> time = recordedTime(record))
        return time;
    return fileTime(imageProperties);
}

std::optional<double> capturestamp::captureDate(const PhotoItem& photo)
{
    const std::optional<plist::Dict> record = photo.photoMetadata();
    if (record)
        if (std::optional<double> time = recordedTime(*record))
            return time;
    // Reached only when there is no usable recorded time; a photo without data has no date.
    const std::optional<plist::Data> data = photo.photoFullData();
    if (!data)
        return std::nullopt;
    Result<plist::Dict> properties = copyImageProperties(*data);
    // Image properties that cannot be read give no date rather than an error.
    return properties ? fileTime(*properties) : std::nullopt;
}

Image capturestamp::stamped(Image picture, const PhotoItem& photo)
{
    const std::optional<double> date = captureDate(photo);
    // The picture is logged and returned untouched rather than stamped with a time it was not
    // taken at.
    if (!date) {
        zlog::warning("No capture date for ", photo.photoFullPath().string(), ": its picture is not stamped");
        return picture;
    }
    // The picture is moved in, so the drawing can release it.
    return DrawWatermark::imageFromImageReplacing(std::move(picture), *date);
}
