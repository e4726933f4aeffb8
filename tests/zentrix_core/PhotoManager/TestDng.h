#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/av/capture/DngWriter.h"
#include "platform/foundation/PlistValue.h"
#include "tests/support/TestImages.h"

namespace testdng {

inline constexpr char kMake[] = "Simulated maker";
inline constexpr char kModel[] = "Simulated camera";

// A RAW photo's DNG as the camera writes it, small: a flat mosaic at `level`, the phone's make and model, and an 8 x 6
// preview, and the shot's `exif` (none by default). Large enough for libraw, which takes no picture under 22 pixels a
// side for a photo.
inline plist::Data writeDng(uint16_t level = 900, plist::Dict exif = {})
{
    av::dng::RawPicture raw;
    raw.width = 32;
    raw.height = 24;
    raw.mosaicRow = [level](int, std::span<uint16_t> row) { std::fill(row.begin(), row.end(), level); };
    raw.make = kMake;
    raw.model = kModel;
    raw.preview = testimages::photoLikeBitmap(8, 6);
    raw.exif = std::move(exif);
    return av::dng::write(raw).value();
}

}
