#pragma once
#include "platform/av/capture/DngWriter.h"
#include "tests/support/TestImages.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

// A camera's RAW photo as the camera writes it, a DNG of its Bayer mosaic, made in memory at any size (a 48 MP one
// in a fraction of a second). A binary that uses it links zav_capture.
namespace testrawphotos {

// Each sample of the mosaic differs from its neighbours (its column and its row both go into it), so that a picture
// shifted or mirrored by a pixel differs; white-balanced by the camera as a warm light asks. The preview, when asked
// for, is the processed picture made small, as the camera puts it in the file; `exif`, the shot's {Exif} dictionary
// of image properties (its capture date, exposure), as the camera writes it.
inline plist::Data dng(int width, int height, int exifOrientation = 1, bool withPreview = false,
                       const plist::Dict& exif = {})
{
    av::dng::RawPicture raw;
    raw.width = width;
    raw.height = height;
    raw.exifOrientation = exifOrientation;
    raw.asShotGains = {1.6f, 1.0f, 2.1f};
    raw.make = "Apple";
    raw.model = "iPhone 15 Pro";
    raw.exif = exif;
    raw.mosaicRow = [](int y, std::span<uint16_t> row) {
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = uint16_t(600 + (x * 37 + size_t(y) * 101) % 4096 * 3);
    };
    if (withPreview)
        raw.preview = testimages::photoLikeBitmap(std::min(width, 1024), std::min(width, 1024) * height / width);
    return av::dng::write(raw).value();
}

// The picture libraw's own tool (dcraw_emu, run with `options`) develops `dng` into, RGBA and opaque; empty when it
// cannot. It writes "<dng>.ppm" beside the file.
inline Bitmap developedByDcrawEmu(const std::filesystem::path& dng, const std::string& options)
{
    const std::filesystem::path ppm = dng.string() + ".ppm";
    const std::string command =
        "dcraw_emu " + options + " -Z '" + ppm.string() + "' '" + dng.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream file(ppm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(file >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        return {};
    file.get();
    Bitmap bitmap = Bitmap::uninitialised(width, height);
    std::vector<char> rgb(size_t(width) * 3);
    for (int y = 0; y < height && file.read(rgb.data(), std::streamsize(rgb.size())); ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = bitmap.pixel(x, y);
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = uint8_t(rgb[size_t(x) * 3 + size_t(channel)]);
            pixel[3] = 255;
        }
    return file ? bitmap : Bitmap{};
}

}
