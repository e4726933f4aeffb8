#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

// The one reader of a photo's file as a picture: a JPEG, PNG or HEIC as the image codecs read it, or a camera's RAW
// photo (a DNG) developed by cameraraw, at full size and with its orientation. Every read of a whole photo (to
// share, mail, upload, hand on or film it) goes through here, so a RAW photo is a picture wherever a photo is.
namespace photodecoder {

// Whether the bytes are a camera's RAW photo: a TIFF file, which the image codecs do not read (its first bytes tell).
bool isCameraRaw(std::span<const uint8_t> head);

// `minimumLongSide` 0: the whole picture, a JPEG's, PNG's or HEIC's pixels decoded when first asked for (only its
// header is read now) and kept as `kept` says, a DNG developed now. Above 0: decoded now, and where the format allows
// smaller (a JPEG at one of its scales, a DNG at half size) while the longer side still reaches it.
Result<Image> decode(plist::Data data, int minimumLongSide = 0, Image::PixelsKept kept = Image::PixelsKept::Always);
// A camera's RAW photo's bytes developed now, read where they lie (never copied: a 48 MP DNG is 100 MB).
Result<Image> develop(std::span<const uint8_t> dng, int minimumLongSide = 0);
// The same of the photo file open as `fd` (which stays the caller's; `name` is for messages), except that with
// `minimumLongSide` 0 a DNG's directories alone are read now and it is developed when its pixels are first asked for
// (from the file as it was opened, never held whole), so a picture that nothing draws costs nothing. Any other file
// is read whole within largestPhotoBytes.
// `kept`: how long such a DNG's developed pixels, or a picture's decoded ones, are kept (Image::PixelsKept).
Result<Image> decodeOpenFile(int fd, const std::filesystem::path& name, int minimumLongSide = 0,
                             Image::PixelsKept kept = Image::PixelsKept::Always);

// Whether the photo's bytes are a picture that decodes whole: a DNG's directories and every one of its samples, read
// but not developed; any other picture decoded at the smallest size its format offers. For a photo handed on as its
// bytes, whose damage past its header nothing else would show before a reader meets it.
Result<void> checkDecodes(std::span<const uint8_t> data);

// The size a photo shows at (its orientation applied), from its header or directories alone.
Result<Size> shownSizeOfOpenFile(int fd, const std::filesystem::path& name);

}
