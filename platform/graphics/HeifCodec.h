#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/ImageFormat.h"

// HEIC through libheif (HEVC by libde265 and x265). The file's rotation and mirroring are applied on decode,
// so decoded pictures are upright and report the orientation Up.
namespace heif {

// The metadata blocks a HEIC file carries: EXIF (TIFF-structured) and XMP; either may be empty.
struct MetadataBlocks {
    plist::Data exifBlock;
    std::string xmpPacket;
};

Result<ImageInfo> readInfo(std::span<const uint8_t> data);
Result<DecodedImage> decode(std::span<const uint8_t> data);
Result<MetadataBlocks> readMetadata(std::span<const uint8_t> data);

// Quality 0 to 1. The orientation is written as the file's rotation and mirroring, not into the pixels.
Result<plist::Data> encode(const Bitmap& bitmap, ImageOrientation orientation, double quality,
                           const MetadataBlocks& metadata);

// The same picture with new metadata and orientation (turned on top of the one it shows now). The file's boxes
// are edited around the coded picture, which is copied unchanged (see HeifBoxEditor.h); a file the editor
// refuses is coded again losslessly instead, with a log line.
Result<plist::Data> rewrite(std::span<const uint8_t> data, ImageOrientation orientation,
                            const MetadataBlocks& metadata);

// The same, by coding the decoded YCbCr planes again losslessly: what a reader decodes is exactly what it
// decoded before, at the cost of seconds and a file several times larger.
Result<plist::Data> recodeLosslessly(std::span<const uint8_t> data, ImageOrientation orientation,
                                     const MetadataBlocks& metadata);

}
