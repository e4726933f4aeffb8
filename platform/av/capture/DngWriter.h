#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"

namespace av::dng {

// A RAW picture as the sensor read it, before white balance: its Bayer mosaic, one sample a pixel, red-green over
// green-blue. The sensor's primaries are those of sRGB, so the colour matrix is the standard XYZ-to-linear-sRGB one
// under D65.
struct RawPicture {
    int width = 0;
    int height = 0;
    // Fills `row` (width samples) with row `y` of the mosaic; asked for each row once, top to bottom, so that the
    // samples go straight into the file and are never held whole beside it.
    std::function<void(int y, std::span<uint16_t> row)> mosaicRow;
    uint16_t whiteLevel = 16383;     // 14-bit
    WhiteBalanceGains asShotGains;   // the gains the camera would apply; written as the neutral 1/gain
    int exifOrientation = 1;
    std::string make;
    std::string model;
    std::string dateTime;   // "yyyy:MM:dd HH:mm:ss"
    Bitmap preview;         // the processed picture made small (RGBA, unturned); empty for none
    // The shot's exposure, lens and times as an {Exif} dictionary of image properties (as the processed photo of
    // the shot carries it), written as the file's EXIF directory; empty for none.
    plist::Dict exif;
};

// The picture as a DNG 1.4 file, as a phone's camera writes its RAW: the mosaic uncompressed in 16-bit samples in
// the first directory (two bytes a pixel, which every reader of RAW files decodes) and the preview, if any, as an
// 8-bit RGB reduced image in one strip in its sub-directory, as cameras give readers something quick to show, and the
// shot's EXIF directory; written through libtiff into memory taken once for the whole file.
Result<plist::Data> write(const RawPicture& picture);

// The preview of a DNG file, turned as the file says; an error when the data is no TIFF or holds no preview
// this reader knows (8-bit RGB, uncompressed). Reads the data where it lies: only the directories and the
// preview's rows are touched, never copied whole.
Result<Image> readPreview(std::span<const uint8_t> data);
// The same of the file open as `fd` (which stays the caller's), of which only the directories and the preview's
// rows are read: a 48 MP RAW photo's 100 MB are not.
Result<Image> readPreview(int fd);
}
