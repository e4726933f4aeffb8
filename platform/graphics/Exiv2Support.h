#pragma once
#include <cstdint>
#include <span>
#include <string>

#include <exiv2/exiv2.hpp>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

// The ways into and out of exiv2 that the codecs and the metadata share: one-time set-up, and EXIF and XMP
// blocks as files carry them.
namespace exiv2support {

// The XMP namespace that holds property keys the EXIF standard has no tag for.
inline constexpr char kCustomNamespace[] = "http://ns.zentrix.app/image-properties/1.0/";
inline constexpr char kCustomPrefix[] = "zentrix";

// Makes exiv2 safe to use from several threads and sends its messages to our log; runs once per process.
void initialize();

// A TIFF-structured EXIF block (the bytes after "Exif\0\0" in a JPEG APP1 segment), read into `exif`.
Result<void> decodeExifBlock(std::span<const uint8_t> tiffBlock, Exiv2::ExifData& exif);
plist::Data encodeExifBlock(const Exiv2::ExifData& exifData);

Result<void> decodeXmpPacket(const std::string& packet, Exiv2::XmpData& xmp);
Result<std::string> encodeXmpPacket(const Exiv2::XmpData& xmpData);

// The EXIF orientation number (1 to 8) a TIFF block records, 0 when it records none or cannot be read.
int orientationInExifBlock(std::span<const uint8_t> tiffBlock);

}
