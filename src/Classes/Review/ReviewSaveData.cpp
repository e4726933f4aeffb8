/*
 * Prepares a plain photo for the library. readPlainPhoto loads the full data, its image
 * properties, the decoded image and the stored metadata, and stamps the capture date when asked.
 * jpegForSaving encodes a possibly filtered image at quality 1.0 and writes rewritten metadata
 * into it. Failures come back as messages.
 */
#include "src/Classes/Review/ReviewSaveData.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

namespace reviewsave {

// Checks run in order: data, properties, decode, each failure with its own message. A missing
// photoMetadata becomes an empty dictionary, not an error.
Result<PlainPhoto> readPlainPhoto(const PhotoItem& item, bool withDateStamp)
{
    std::optional<plist::Data> data = item.photoFullData();
    if (!data || data->empty())
        return makeError("the photo has no image data");
    Result<plist::Dict> properties = copyImageProperties(*data);
    if (!properties)
        return makeError("the photo's data is damaged: " + properties.error().message);
    Result<Image> image = Image::decode(*data);
    if (!image)
        return makeError("the photo cannot be decoded: " + image.error().message);
    PlainPhoto photo{std::move(properties.value()), item.photoMetadata().value_or(plist::Dict{}),
                     std::move(image.value())};
    if (withDateStamp) {
        // With no capture date found the image is left unstamped, and only a failed drawing is an
        // error.
        if (std::optional<double> date = capturestamp::captureDate(photo.stored, photo.properties)) {
            photo.image = DrawWatermark::imageFromImageReplacing(std::move(photo.image), *date);
            if (!photo.image)
                return makeError("the date stamp could not be drawn");
        }
    }
    return photo;
}

// The metadata step is optional: if the custom writer or imageDataWithProperties fails or returns
// no data, the bare JPEG is returned instead of an error.
Result<plist::Data> jpegForSaving(const PlainPhoto& photo, const Image& image, const MetadataWriter& writer)
{
    Result<plist::Data> jpeg = imageJPEGRepresentation(image, 1.0);
    if (!jpeg || jpeg.value().empty())
        return makeError("the image could not be encoded: " + (jpeg ? std::string("no data") : jpeg.error().message));
    plist::Dict properties = photo.properties;
    // The size of the data saved, which a filter may have capped and a quarter turn exchanged.
    properties[ImageProperty::PixelWidth] = std::to_string(image.pixelWidth());
    properties[ImageProperty::PixelHeight] = std::to_string(image.pixelHeight());
    const plist::Dict rewritten = camerarollmetadata::propertiesForSaving(std::move(properties), photo.stored,
                                                                          exifOrientationNumber(image.orientation()));
    Result<plist::Data> saved =
        writer ? writer(jpeg.value(), rewritten) : imageDataWithProperties(jpeg.value(), rewritten);
    if (!saved || saved.value().empty()) {
        zlog::warning("Failed to add metadata to the image.", saved ? "" : " " + saved.error().message);
        return jpeg;
    }
    zlog::debug("Successfully added metadata to the image.");
    return saved;
}

}
