/*
 * Reads and rewrites the metadata of encoded images without decoding their pixels. JPEG and PNG
 * metadata go through exiv2's image factory, HEIC through the HEIF codec's separate EXIF and XMP
 * blocks, and TIFF-structured data such as DNG through exiv2 when no platform format matches.
 * copyImageProperties turns metadata into a property dictionary with size and colour entries
 * added, and imageDataWithProperties merges a dictionary into the existing metadata and returns
 * new bytes.
 */
#include "platform/graphics/ImageProperties.h"

#include <algorithm>
#include <iterator>

#include "platform/foundation/Log.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Exiv2Support.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImagePropertyKeys.h"

namespace {

struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
};

// Empty blocks are skipped, so a HEIC with only XMP still reads; the first block that fails to
// decode ends the read with its error.
Result<void> readHeifMetadata(std::span<const uint8_t> data, Metadata& metadata)
{
    auto blocks = heif::readMetadata(data);
    if (!blocks)
        return blocks.error();
    if (!blocks->exifBlock.empty()) {
        if (auto read = exiv2support::decodeExifBlock(blocks->exifBlock, metadata.exif); !read)
            return read;
    }
    if (!blocks->xmpPacket.empty()) {
        if (auto read = exiv2support::decodeXmpPacket(blocks->xmpPacket, metadata.xmp); !read)
            return read;
    }
    return {};
}

Result<void> readMetadata(std::span<const uint8_t> data, ImageFormat format, Metadata& metadata)
{
    if (format == ImageFormat::Heic)
        return readHeifMetadata(data, metadata);
    // Each exiv2 path in this file calls initialize before opening data, and exiv2's thrown errors
    // are turned into error results.
    exiv2support::initialize();
    try {
        auto image = Exiv2::ImageFactory::open(data.data(), long(data.size()));
        image->readMetadata();
        metadata.exif = image->exifData();
        metadata.xmp = image->xmpData();
        return {};
    } catch (const Exiv2::AnyError& error) {
        return makeError(zlog::concat("image metadata unreadable: ", error.what()));
    }
}

Result<plist::Data> rewriteWithExiv2(std::span<const uint8_t> data, const plist::Dict& properties)
{
    exiv2support::initialize();
    try {
        auto image = Exiv2::ImageFactory::open(data.data(), long(data.size()));
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        Exiv2::XmpData xmp = image->xmpData();
        // Existing tags are kept and the properties are written over them, unlike encodeImage,
        // which starts from empty metadata.
        exifproperties::write(properties, exif, xmp);
        image->setExifData(exif);
        image->setXmpData(xmp);
        image->writeMetadata();
        // Copied once out of exiv2's memory, not through a buffer of its own first: a 48 MP RAW photo is 100 MB.
        Exiv2::BasicIo& io = image->io();
        const Exiv2::byte* written = io.mmap(false);
        plist::Data rewritten(written, written + io.size());
        io.munmap();
        return rewritten;
    } catch (const Exiv2::AnyError& error) {
        return makeError(zlog::concat("image metadata not written: ", error.what()));
    }
}

// HEIC metadata is replaced as whole blocks: the old EXIF and XMP are decoded, the properties
// merged in, and both blocks encoded anew for heif::rewrite together with the orientation.
Result<plist::Data> rewriteHeif(std::span<const uint8_t> data, const plist::Dict& properties)
{
    Metadata metadata;
    if (auto read = readHeifMetadata(data, metadata); !read)
        return read.error();
    exifproperties::write(properties, metadata.exif, metadata.xmp);
    // The pixels decode upright, so the orientation is whatever the properties now ask for.
    int orientation = exifproperties::orientationIn(properties);
    // With no orientation in the properties the tag is set to 1, so an old value such as 6 is
    // replaced rather than kept.
    if (orientation == 0)
        orientation = 1;
    metadata.exif["Exif.Image.Orientation"] = uint16_t(orientation);
    heif::MetadataBlocks blocks;
    // The EXIF block is always written, even when XMP is empty, because it now carries the
    // orientation tag.
    blocks.exifBlock = exiv2support::encodeExifBlock(metadata.exif);
    if (!metadata.xmp.empty()) {
        auto packet = exiv2support::encodeXmpPacket(metadata.xmp);
        if (!packet)
            return packet.error();
        blocks.xmpPacket = std::move(*packet);
    }
    return decodelimits::catchingAllocationFailure<plist::Data>(
        [&] { return heif::rewrite(data, imageOrientationFromExif(orientation), blocks); });
}

// A TIFF-structured file, as a RAW (DNG) photo is: its metadata is read and written, its pixels are not decoded.
bool isTiff(std::span<const uint8_t> data)
{
    // A byte-order mark of 'II' or 'MM' followed by 42 written in that byte order.
    static constexpr uint8_t little[] = {'I', 'I', 42, 0};
    static constexpr uint8_t big[] = {'M', 'M', 0, 42};
    return data.size() >= 8
        && (std::equal(std::begin(little), std::end(little), data.begin())
            || std::equal(std::begin(big), std::end(big), data.begin()));
}

Result<plist::Dict> copyTiffProperties(std::span<const uint8_t> data)
{
    exiv2support::initialize();
    try {
        auto image = Exiv2::ImageFactory::open(data.data(), long(data.size()));
        image->readMetadata();
        plist::Dict properties = exifproperties::read(image->exifData(), image->xmpData());
        // The pixel size comes from exiv2 here, because imagecodec::readInfo found no platform
        // format in this data.
        properties[ImageProperty::PixelWidth] = image->pixelWidth();
        properties[ImageProperty::PixelHeight] = image->pixelHeight();
        return properties;
    } catch (const Exiv2::AnyError& error) {
        return makeError(zlog::concat("image metadata unreadable: ", error.what()));
    }
}

}

Result<plist::Dict> copyImageProperties(std::span<const uint8_t> data)
{
    auto info = imagecodec::readInfo(data);
    if (!info && isTiff(data))
        return copyTiffProperties(data);
    if (!info)
        return info.error();
    plist::Dict properties;
    Metadata metadata;
    // Unreadable metadata is only logged: the dictionary still gets the size and colour entries
    // below, so broken EXIF does not hide the header's dimensions.
    if (auto read = readMetadata(data, info->format, metadata))
        properties = exifproperties::read(metadata.exif, metadata.xmp);
    else
        zlog::warning(read.error().message);
    // HEIC pixels decode upright, so any orientation found, top-level or in the TIFF dictionary,
    // reads as 1.
    if (info->format == ImageFormat::Heic) {
        if (properties.count(ImageProperty::Orientation))
            properties[ImageProperty::Orientation] = 1;
        if (auto tiff = properties[ImageProperty::TIFFDictionary].dictPtr();
            tiff && tiff->count(ImageProperty::TIFFOrientation))
            (*tiff)[ImageProperty::TIFFOrientation] = 1;
    }
    properties[ImageProperty::PixelWidth] = info->pixelWidth;
    properties[ImageProperty::PixelHeight] = info->pixelHeight;
    // Fixed values rather than read from the file, since every decode here produces 8-bit RGBA.
    properties[ImageProperty::ColorModel] = "RGB";
    properties[ImageProperty::Depth] = 8;
    if (info->hasAlpha)
        properties[ImageProperty::HasAlpha] = true;
    return properties;
}

// Chooses the same way copyImageProperties does: TIFF only when no platform format matches, HEIC
// through its own rewrite, JPEG and PNG through exiv2.
Result<plist::Data> imageDataWithProperties(std::span<const uint8_t> data, const plist::Dict& properties)
{
    auto format = imageFormatOfData(data);
    if (!format && isTiff(data))
        return rewriteWithExiv2(data, properties);
    if (!format)
        return makeError("image data of an unknown format");
    if (*format == ImageFormat::Heic)
        return rewriteHeif(data, properties);
    return rewriteWithExiv2(data, properties);
}
