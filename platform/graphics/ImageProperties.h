#pragma once
#include <cstdint>
#include <span>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

// The properties of encoded image data as the platform's image-properties dictionaries give them (see
// ImagePropertyKeys.h), and the same data with properties written into it. Besides the formats the platform
// decodes, TIFF-structured files (a RAW photo's DNG) are read and written: their metadata only.
//
// HEIC pictures decode upright (the file's rotation is applied), so their "Orientation" reads 1 whatever the
// EXIF block says, and an orientation written into HEIC becomes the file's rotation.

// PixelWidth, PixelHeight, Orientation, HasAlpha, ColorModel, Depth and the {Exif}, {TIFF} and {GPS} dictionaries.
Result<plist::Dict> copyImageProperties(std::span<const uint8_t> data);

// The data again, of its own format, with the properties written over its own (see exifproperties::write
// for how each dictionary is merged). JPEG, PNG and HEIC keep their coded pixels untouched, but
// for HEIC files whose boxes cannot be edited, which are coded again losslessly (see heif::rewrite).
Result<plist::Data> imageDataWithProperties(std::span<const uint8_t> data, const plist::Dict& properties);
