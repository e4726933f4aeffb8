/*
 * Turns a creation request into a PreparedAsset: each resource's bytes with its format's
 * extension, a creation date and a location. prepareAsset first checks the mix of resource types,
 * then reads, copies or encodes each resource and checks its detected format against the role the
 * request gave it. The date and place come from the request, else from the photo's EXIF and GPS
 * properties. Every failure here is a WriteInvalidData error, and nothing is written to the
 * library.
 */
#include "platform/photos/PreparedAsset.h"

#include <map>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/graphics/LargestPhoto.h"
#include "platform/photos/PhotosError.h"
#include "platform/photos/ResourceFormat.h"

namespace photos {

namespace {

// The platform's own saves of an image are JPEG of good quality.
constexpr double kImageQuality = 0.9;

Error invalid(const std::string& message) { return photosError(WriteInvalidData, message); }

// A resource is given as bytes, as a file path or as an image; a file's read is capped by the
// photo limit for a photo and by the movie limit for a video or paired video.
Result<plist::Data> bytesOf(const AssetChangeRequest::Resource& resource)
{
    if (auto data = std::get_if<plist::Data>(&resource.source))
        return *data;
    if (auto path = std::get_if<std::filesystem::path>(&resource.source)) {
        auto bytes =
            files::readFile(*path, resource.type == ResourceType::Photo ? largestPhotoBytes : largestMovieBytes);
        if (!bytes)
            return invalid("a resource file cannot be read: " + bytes.error().message);
        return std::move(*bytes);
    }
    const Image& image = std::get<Image>(resource.source);
    if (image.isNull())
        return invalid("a null image cannot be saved");
    // An image is encoded as JPEG at kImageQuality, as the platform's own saves are.
    auto encoded = encodeImage(image, ImageFormat::Jpeg, kImageQuality);
    if (!encoded)
        return invalid("the image cannot be encoded: " + encoded.error().message);
    return std::move(*encoded);
}

const plist::Value& member(const plist::Dict& dictionary, const char* key)
{
    // A missing key yields one shared null value, so callers can index into it as they would a
    // present dictionary.
    static const plist::Value null;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? null : it->second;
}

Result<void> checkShape(const std::vector<AssetChangeRequest::Resource>& resources)
{
    // Absent types count zero. Example: photo plus paired video passes; photo alone or video alone
    // passes; two photos, photo plus video, a paired video alone or no resources fail.
    std::map<ResourceType, int> count;
    for (const auto& resource : resources)
        ++count[resource.type];
    bool photo =
        count[ResourceType::Photo] == 1 && count[ResourceType::Video] == 0 && count[ResourceType::PairedVideo] <= 1;
    bool video =
        count[ResourceType::Video] == 1 && count[ResourceType::Photo] == 0 && count[ResourceType::PairedVideo] == 0;
    if (!photo && !video)
        return invalid("an asset is one photo (with at most one paired video) or one video");
    return {};
}

// Local time without a zone, as EXIF writes it.
std::optional<double> exifDate(const plist::Dict& properties)
{
    // Built once; the POSIX locale keeps the fixed pattern parsing the same whatever the user's
    // locale.
    static const DateFormatter formatter("yyyy:MM:dd HH:mm:ss", "", "en_US_POSIX");
    const plist::Value& exif = member(properties, ImageProperty::ExifDictionary);
    if (auto text = exif[ImageProperty::ExifDateTimeOriginal].stringPtr())
        return formatter.dateFromString(*text);
    return std::nullopt;
}

std::optional<Location> gpsLocation(const plist::Dict& properties)
{
    const plist::Value& gps = member(properties, ImageProperty::GPSDictionary);
    const plist::Value& latitude = gps[ImageProperty::GPSLatitude];
    const plist::Value& longitude = gps[ImageProperty::GPSLongitude];
    // GPS keeps magnitudes with reference letters; both coordinates are needed or there is no
    // location.
    if (!latitude.isNumber() || !longitude.isNumber())
        return std::nullopt;
    Location location;
    // Example: latitude 33.9 with ref "S" becomes -33.9; a missing ref is taken as north or east.
    location.latitude = latitude.numberOr(0) * (gps[ImageProperty::GPSLatitudeRef].stringOr("N") == "S" ? -1 : 1);
    location.longitude = longitude.numberOr(0) * (gps[ImageProperty::GPSLongitudeRef].stringOr("E") == "W" ? -1 : 1);
    if (const plist::Value& altitude = gps[ImageProperty::GPSAltitude]; altitude.isNumber())
        location.altitude = altitude.numberOr(0) * (gps[ImageProperty::GPSAltitudeRef].numberOr(0) == 1 ? -1 : 1);
    return location;
}

}

PhotoTaken photoTakenOf(std::span<const uint8_t> photo)
{
    auto properties = copyImageProperties(photo);
    // A picture whose properties cannot be read gives no date or place, and is no error.
    if (!properties)
        return {};
    return {exifDate(*properties), gpsLocation(*properties)};
}

Result<PreparedAsset> prepareAsset(const AssetChangeRequest& request, double now)
{
    if (auto shape = checkShape(request.resources()); !shape)
        return shape.error();
    PreparedAsset asset;
    asset.localIdentifier = request.placeholderForCreatedAsset().localIdentifier;
    std::optional<double> photoDate;
    std::optional<Location> photoLocation;
    for (const auto& resource : request.resources()) {
        auto bytes = bytesOf(resource);
        if (!bytes)
            return bytes.error();
        auto format = resourceFormatOfData(*bytes);
        // A paired video must be a movie too, as a video is.
        MediaType expected = resource.type == ResourceType::Photo ? MediaType::Image : MediaType::Video;
        if (!format || format->mediaType != expected)
            return invalid(expected == MediaType::Image ? "a photo resource that is not a picture the library takes"
                                                        : "a video resource that is not a QuickTime or MPEG-4 movie");
        if (resource.type == ResourceType::Photo) {
            PhotoTaken taken = photoTakenOf(*bytes);
            photoDate = taken.creationDate;
            photoLocation = taken.location;
        }
        // Only a Video resource makes the asset a video; a paired video leaves the asset as a
        // photo.
        if (resource.type == ResourceType::Video)
            asset.mediaType = MediaType::Video;
        asset.files.push_back({resource.type, format->extension, std::move(*bytes)});
    }
    // The request's date wins, then the photo's EXIF date, then the change's time. Example: no
    // request date and no EXIF date gives `now`.
    asset.creationDate = request.creationDate().value_or(photoDate.value_or(now));
    // Likewise the request's location wins over the photo's GPS one.
    asset.location = request.location() ? request.location() : photoLocation;
    asset.source = request.source();
    return asset;
}

}
