/*
 * Turns an Image, or a camera's raw BGRA buffer, into JPEG, HEIC or PNG bytes. For JPEG and HEIC
 * an EXIF block and XMP packet are built first from the orientation and the caller's properties
 * and handed to the codec; PNG instead encodes upright pixels and then has its metadata written
 * afterwards by imageDataWithProperties.
 */
#include "platform/graphics/ImageEncoding.h"

#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

namespace {

// Starts from empty metadata; an Up orientation writes no tag, a block stays empty when nothing
// lands in it, and only the XMP packet's encoding can fail here.
Result<heif::MetadataBlocks> blocksFor(ImageOrientation orientation, const plist::Dict& properties)
{
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    if (orientation != ImageOrientation::Up)
        exif["Exif.Image.Orientation"] = uint16_t(exifOrientationNumber(orientation));
    exifproperties::write(properties, exif, xmp);
    heif::MetadataBlocks blocks;
    if (!exif.empty())
        blocks.exifBlock = exiv2support::encodeExifBlock(exif);
    if (!xmp.empty()) {
        auto packet = exiv2support::encodeXmpPacket(xmp);
        if (!packet)
            return packet.error();
        blocks.xmpPacket = std::move(*packet);
    }
    return blocks;
}

}

Result<plist::Data> encodeImage(const Image& image, ImageFormat format, double quality, const plist::Dict& properties)
{
    auto bitmap = image.bitmap();
    if (!bitmap)
        return bitmap.error();
    ImageOrientation orientation = image.orientation();
    // A nonzero orientation in the properties replaces the image's own, e.g. a value of 6 makes
    // the metadata say Right.
    if (int fromProperties = exifproperties::orientationIn(properties))
        orientation = imageOrientationFromExif(fromProperties);

    if (format == ImageFormat::Png) {
        // Pixels are turned upright before encoding; with no properties the PNG bytes are returned
        // as they are.
        auto data = png::encode(bitmapApplyingOrientation(**bitmap, image.orientation()));
        if (!data || properties.empty())
            return data;
        // The pixels are upright now; an orientation tag would have readers turn them again.
        plist::Dict upright = properties;
        upright[ImageProperty::Orientation] = 1;
        return imageDataWithProperties(*data, upright);
    }
    auto blocks = blocksFor(orientation, properties);
    if (!blocks)
        return blocks.error();
    // HEIC receives the orientation both as an argument and inside the EXIF block, while JPEG
    // carries it only in the EXIF block.
    if (format == ImageFormat::Heic)
        return heif::encode(**bitmap, orientation, quality, *blocks);
    return jpeg::encode(**bitmap, quality, blocks->exifBlock, blocks->xmpPacket);
}

Result<plist::Data> encodeJpegFromBGRA(const uint8_t* pixels, int width, int height, size_t bytesPerRow,
                                       ImageOrientation orientation, double quality, const plist::Dict& properties)
{
    if (int fromProperties = exifproperties::orientationIn(properties))
        orientation = imageOrientationFromExif(fromProperties);
    auto blocks = blocksFor(orientation, properties);
    if (!blocks)
        return blocks.error();
    // The pixels go straight from the caller's buffer to the JPEG codec, with the orientation
    // recorded only in the EXIF block.
    return jpeg::encodePixels(pixels, width, height, bytesPerRow, true, quality, blocks->exifBlock, blocks->xmpPacket);
}
