#pragma once
#include "platform/av/capture/DngWriter.h"
#include "platform/av/capture/TiffNumbers.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/rawreading/RawReaderAnswer.h"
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

// A DNG whose directories read but whose samples do not fit its file, as a disk fault or a crafted file leaves it.
enum class SampleDamage {
    StripCutShort,       // the last strip of the mosaic runs past the file's end: half its bytes are missing
    LargerThanItsFile,   // twice the rows claimed: more samples than the file holds, yet not one byte a sample more
    HugeInASmallFile,    // 9000 x 9000 claimed
};

inline const char* nameOf(SampleDamage damage)
{
    switch (damage) {
    case SampleDamage::StripCutShort: return "a strip cut short";
    case SampleDamage::LargerThanItsFile: return "a size larger than its file";
    case SampleDamage::HugeInASmallFile: return "9000 x 9000 in a small file";
    }
    return "";
}

inline constexpr SampleDamage kSampleDamages[] = {SampleDamage::StripCutShort, SampleDamage::LargerThanItsFile,
                                                  SampleDamage::HugeInASmallFile};

// `dng` (as the camera writes it) damaged so.
inline plist::Data damaged(plist::Data dng, SampleDamage damage)
{
    av::dng::TiffNumbers numbers{dng};
    const size_t directory = numbers.read(4, 4);
    auto entry = [&](uint32_t tag) -> size_t {
        for (size_t i = 0, entries = numbers.read(directory, 2); i < entries; ++i)
            if (numbers.read(directory + 2 + i * 12, 2) == tag)
                return directory + 2 + i * 12;
        return 0;
    };
    // Where the n-th value of an entry of LONGs (or of a SHORT alone) lies.
    auto value = [&](size_t at, uint32_t n) -> size_t {
        const bool inPlace = numbers.read(at + 4, 4) * (numbers.read(at + 2, 2) == 3 ? 2 : 4) <= 4;
        return inPlace ? at + 8 : numbers.read(at + 8, 4) + n * 4;
    };
    auto setNumber = [&](uint32_t tag, uint32_t number) {
        const size_t at = entry(tag);
        numbers.write(value(at, 0), number, numbers.read(at + 2, 2) == 3 ? 2 : 4);
    };
    switch (damage) {
    case SampleDamage::StripCutShort: {
        const size_t offsets = entry(273), counts = entry(279);   // StripOffsets, StripByteCounts
        const uint32_t last = numbers.read(offsets + 4, 4) - 1;
        const uint32_t bytes = numbers.read(value(counts, last), 4);
        numbers.write(value(offsets, last), uint32_t(dng.size() - bytes / 2), 4);
        break;
    }
    case SampleDamage::LargerThanItsFile: {
        const size_t at = entry(257);   // ImageLength
        setNumber(257, numbers.read(value(at, 0), numbers.read(at + 2, 2) == 3 ? 2 : 4) * 2);
        break;
    }
    case SampleDamage::HugeInASmallFile:
        setNumber(256, 9000);
        setNumber(257, 9000);
        break;
    }
    return dng;
}

// The camera's DNG with an entry added to its first directory: tag 0xF000 (a private tag LibRaw 0.20 follows as a
// directory of its own, which no other reader does), naming a third directory whose CFA pattern has 36 values. LibRaw
// 0.20 crashes opening it; the check of the directories, which walks only the chain and the sub-directories, never
// meets that pattern.
inline plist::Data withPrivateDirectoryOf36Colours(plist::Data dng)
{
    av::dng::TiffNumbers numbers{dng};
    auto align = [&] { dng.resize((dng.size() + 1) & ~size_t(1)); };
    // The pattern, then the directory that holds it.
    align();
    const uint32_t pattern = uint32_t(dng.size());
    dng.resize(dng.size() + 36, 1);
    align();
    const uint32_t third = uint32_t(dng.size());
    dng.resize(dng.size() + 2 + 12 + 4, 0);
    numbers.write(third, 1, 2);
    numbers.write(third + 2, 33422, 2);   // CFAPattern, BYTE, 36 values
    numbers.write(third + 4, 1, 2);
    numbers.write(third + 6, 36, 4);
    numbers.write(third + 10, pattern, 4);
    // The first directory written anew at the end with the entry added last (its tag is the highest).
    const uint32_t first = numbers.read(4, 4);
    const uint32_t count = numbers.read(first, 2);
    const uint32_t next = numbers.read(first + 2 + count * 12, 4);
    align();
    const uint32_t rewritten = uint32_t(dng.size());
    dng.resize(dng.size() + 2 + (count + 1) * 12 + 4, 0);
    numbers.write(rewritten, count + 1, 2);
    std::copy(dng.begin() + first + 2, dng.begin() + first + 2 + count * 12, dng.begin() + rewritten + 2);
    const size_t added = rewritten + 2 + count * 12;
    numbers.write(added, 0xF000, 2);
    numbers.write(added + 2, 4, 2);   // LONG
    numbers.write(added + 4, 1, 4);
    numbers.write(added + 8, third, 4);
    numbers.write(added + 12, next, 4);
    numbers.write(4, rewritten, 4);
    return dng;
}

// What the raw reader's crash is told as: the signal that ended it, or, where the address sanitizer's handler catches
// the fault and exits, the status it exits with.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr char kReaderCrashSays[] = "DNG: the raw reader failed reading the file (exit status";
#else
inline constexpr char kReaderCrashSays[] = "DNG: the raw reader ended by SIGSEGV";
#endif

// The DNG marked to make the raw reader act out a fault (a crash, a hang, ...: RawReaderAnswer.h) where a test has
// let it (rawreaderprocess::setTestFaults): the marker ends its file, past everything its directories name.
inline plist::Data withReaderFault(plist::Data dng, const std::string& fault)
{
    const std::string marker = rawreaderanswer::kFaultMarker + fault + "\n";
    dng.insert(dng.end(), marker.begin(), marker.end());
    return dng;
}

// A binary PPM file (P6, 8 bits) as RGBA, opaque; empty when it is none.
inline Bitmap readPpm(const std::filesystem::path& ppm)
{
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

// The picture libraw's own tool (dcraw_emu, run with `options`) develops `dng` into, RGBA and opaque; empty when it
// cannot. It writes "<dng>.ppm" beside the file.
inline Bitmap developedByDcrawEmu(const std::filesystem::path& dng, const std::string& options)
{
    const std::filesystem::path ppm = dng.string() + ".ppm";
    const std::string command =
        "dcraw_emu " + options + " -Z '" + ppm.string() + "' '" + dng.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    return readPpm(ppm);
}

// The preview libraw's own tool (simple_dcraw -e, as LibRaw-based viewers and thumbnailers take it) extracts from
// `dng`, as stored (not turned); empty when it cannot. It writes "<dng>.thumb.ppm" beside the file.
inline Bitmap previewExtractedByLibraw(const std::filesystem::path& dng)
{
    const std::filesystem::path ppm = dng.string() + ".thumb.ppm";
    std::filesystem::remove(ppm);
    if (std::system(("simple_dcraw -e '" + dng.string() + "' > /dev/null 2>&1").c_str()) != 0)
        return {};
    return readPpm(ppm);
}

// What is wrong with the preview LibRaw's own tool extracts from the DNG at `dng` (by a second name in `scratch`, so
// that nothing is written beside the photo): none when it is the preview the file holds, pixel for pixel.
inline std::string previewExtractionFault(const std::filesystem::path& dng, const std::filesystem::path& scratch)
{
    const std::filesystem::path linked = scratch / "extracted.dng";
    std::filesystem::remove(linked);
    std::filesystem::create_hard_link(dng, linked);
    const Bitmap extracted = previewExtractedByLibraw(linked);
    std::filesystem::remove(linked);
    std::filesystem::remove(linked.string() + ".thumb.ppm");
    if (extracted.isEmpty())
        return "simple_dcraw -e extracts no preview";
    Result<files::FileDescriptor> fd = files::openRegularFile(dng);
    Result<Image> stored = fd ? av::dng::readPreview(fd->get()) : Result<Image>(fd.error());
    if (!stored)
        return "the preview does not read: " + stored.error().message;
    const BitmapRef pixels = stored->bitmap().value();
    if (pixels->width != extracted.width || pixels->height != extracted.height || pixels->pixels != extracted.pixels)
        return "simple_dcraw -e extracts another picture than the preview";
    return {};
}

}
