#pragma once
#include <cstdint>
#include <span>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

// The metadata a stored photo carries into the photo library, for the capture screen's auto-save and the review
// screen's save: its capture time as the EXIF and TIFF dates and as "qxZT-Time", the maker and model, the
// stored GPS fix, the orientation of the image saved, and pixel dimensions that are those of the data saved
// ("PixelWidth" and "PixelHeight" as "%d" text, the EXIF dimensions as numbers).
namespace camerarollmetadata {

inline constexpr char kMake[] = "Tessaro";
inline constexpr char kModel[] = "Zentrix";
inline constexpr char kCaptureTimeKey[] = "qxZT-Time";         // in {Exif}: seconds since 1970, "%0.3f"
inline constexpr char kDateFormat[] = "yyyy:MM:dd HH:mm:ss";   // the device's time zone

// `properties`: those of the data to be saved (copyImageProperties), updated in place and returned.
// `storedMetadata`: the photo's "m.dt" ("time", and "gps" when the photo was tagged): without "time" the dates
// stay as the data has them; with "gps" it replaces the data's own fix. `exifOrientation`: 1 to 8, of the image
// saved. The EXIF pixel dimensions are set from the data's own pixel size, so that a copy scaled by a filter
// does not claim the capture's size.
plist::Dict propertiesForSaving(plist::Dict properties, const plist::Dict& storedMetadata, int exifOrientation);

// `data` (JPEG, PNG, HEIC or a RAW DNG) with those properties written in.
Result<plist::Data> dataForSaving(std::span<const uint8_t> data, const plist::Dict& storedMetadata,
                                  int exifOrientation);
// As dataForSaving, keeping the orientation the data records: for a photo saved as captured (a RAW one).
Result<plist::Data> capturedDataForSaving(std::span<const uint8_t> data, const plist::Dict& storedMetadata);

}
