#include "platform/av/capture/DngWriter.h"

#include <algorithm>
#include <vector>

#include "platform/av/capture/DngExifDirectory.h"
#include "platform/av/capture/TiffMemoryFile.h"
#include "platform/av/capture/TiffNumbers.h"

namespace av::dng {

namespace {

// Larger than any preview a camera writes; a bigger one is damage, not a picture to allocate.
constexpr uint32_t kMaxPreviewSide = 8192;
// Room for the file's header and directories beside its pictures.
constexpr size_t kDirectoryBytes = size_t(1) << 20;
// About as much as a strip of a camera's file holds: a few rows of a large sensor.
constexpr int kStripBytes = 256 * 1024;

// Ends the RAW directory and writes the preview as the sub-directory it announced.
Result<void> writePreview(TIFF* tiff, const Bitmap& preview)
{
    if (!TIFFWriteDirectory(tiff))
        return makeError("DNG: libtiff could not finish the RAW directory");
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(preview.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(preview.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // One strip, as cameras write a preview: LibRaw takes a preview's first strip for the whole of it, so a preview in
    // strips of a few rows is one that LibRaw-based viewers cannot extract and develop the whole mosaic to show.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(preview.height));
    std::vector<uint8_t> row(size_t(preview.width) * 3);
    for (int y = 0; y < preview.height; ++y) {
        const uint8_t* in = preview.row(y);
        for (int x = 0; x < preview.width; ++x) {
            row[size_t(x) * 3] = in[x * 4];
            row[size_t(x) * 3 + 1] = in[x * 4 + 1];
            row[size_t(x) * 3 + 2] = in[x * 4 + 2];
        }
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0)
            return makeError("DNG: libtiff could not write preview row " + std::to_string(y));
    }
    if (!TIFFWriteDirectory(tiff))
        return makeError("DNG: libtiff could not finish the preview directory");
    return {};
}

// What libtiff leaves to do in the first directory. It writes the SubIFDs and ExifIFD offsets in the IFD type, where
// readers expect LONG, as the TIFF and EXIF standards give them (the DNG standard allows either), and
// exiftool warns of the other. And it would write the EXIF directory's fractions rounded to floats (1/60 s as
// 8947849/536870912): that directory is appended here as exiv2 codes the processed photo's, its offset in the
// entry whose room was kept for it.
void finishFirstDirectory(plist::Data& file, const plist::Dict& exif)
{
    constexpr uint16_t subIFDsTag = 330, exifIFDTag = 34665, longType = 4, ifdType = 13;
    TiffNumbers numbers{file};
    if (!numbers.holds(0, 8))
        return;
    const size_t directory = numbers.read(4, 4);
    if (!numbers.holds(directory, 2))
        return;
    const size_t entries = numbers.read(directory, 2);
    for (size_t i = 0; i < entries && numbers.holds(directory + 2 + i * 12, 12); ++i) {
        const size_t entry = directory + 2 + i * 12;
        const uint32_t tag = numbers.read(entry, 2);
        if ((tag == subIFDsTag || tag == exifIFDTag) && numbers.read(entry + 2, 2) == ifdType)
            numbers.write(entry + 2, longType, 2);
        if (tag == exifIFDTag) {
            file.resize((file.size() + 1) & ~size_t(1));
            const uint32_t offset = uint32_t(file.size());
            const plist::Data exifBytes = exifDirectory(exif, offset, numbers.bigEndian);
            file.insert(file.end(), exifBytes.begin(), exifBytes.end());
            numbers.write(entry + 8, offset, 4);
        }
    }
}

// The preview of the TIFF file libtiff has open as `tiff`: its first reduced 8-bit RGB sub-directory.
Result<Image> previewOf(TIFF* tiff)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    uint16_t count = 0;
    toff_t* offsets = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_SUBIFD, &count, &offsets) || count == 0)
        return makeError("DNG: the file holds no preview");
    const std::vector<toff_t> subDirectories(offsets, offsets + count);
    for (toff_t offset : subDirectories) {
        if (!TIFFSetSubDirectory(tiff, offset))
            continue;
        uint32_t kind = 0, width = 0, height = 0;
        uint16_t bits = 0, samples = 0, compression = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
        TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &kind);
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        if (!(kind & FILETYPE_REDUCEDIMAGE) || bits != 8 || samples != 3 || compression != COMPRESSION_NONE
            || photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG || width == 0 || height == 0
            || width > kMaxPreviewSide || height > kMaxPreviewSide)
            continue;
        Bitmap bitmap{int(width), int(height)};
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tiff)));
        if (row.size() < size_t(width) * 3)
            continue;
        bool whole = true;
        for (uint32_t y = 0; whole && y < height; ++y) {
            whole = TIFFReadScanline(tiff, row.data(), y, 0) >= 0;
            uint8_t* out = bitmap.row(int(y));
            for (uint32_t x = 0; whole && x < width; ++x) {
                out[x * 4] = row[x * 3];
                out[x * 4 + 1] = row[x * 3 + 1];
                out[x * 4 + 2] = row[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
        }
        if (whole)
            return Image(std::move(bitmap), imageOrientationFromExif(orientation));
    }
    return makeError("DNG: the file holds no readable preview");
}
}

Result<plist::Data> write(const RawPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 || !picture.mosaicRow)
        return makeError("DNG: no mosaic of the given size to write");

    // The file is a few kilobytes of directories around the samples and the preview: its memory is taken once,
    // rather than doubled again and again as it grows, each step holding the old copy beside the new.
    const size_t sampleBytes = size_t(picture.width) * size_t(picture.height) * 2;
    const size_t previewBytes = size_t(picture.preview.width) * size_t(picture.preview.height) * 3;
    TiffMemoryFile file;
    file.bytes.reserve(sampleBytes + previewBytes + kDirectoryBytes);
    TIFF* tiff = openTiff(file, "w");
    if (!tiff)
        return makeError("DNG: libtiff could not start the file");

    const uint8_t dngVersion[4] = {1, 4, 0, 0};
    const uint8_t dngBackwardVersion[4] = {1, 1, 0, 0};
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(std::clamp(picture.exifOrientation, 1, 8)));
    const int rowsPerStrip = std::max(1, kStripBytes / (picture.width * 2));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
    TIFFSetField(tiff, TIFFTAG_MAKE, picture.make.c_str());
    TIFFSetField(tiff, TIFFTAG_MODEL, picture.model.c_str());
    if (!picture.dateTime.empty())
        TIFFSetField(tiff, TIFFTAG_DATETIME, picture.dateTime.c_str());
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Zentrix simulated camera");
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, dngVersion);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, dngBackwardVersion);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, (picture.make + " " + picture.model).c_str());
    const uint16_t repeat[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};   // red, green / green, blue
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    const float colorMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);   // D65
    const WhiteBalanceGains& g = picture.asShotGains;
    const float neutral[3] = {g.greenGain / g.redGain, 1.0f, g.greenGain / g.blueGain};
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    const float blackLevel = 0;
    TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, 1, &blackLevel);
    const uint32_t whiteLevel = picture.whiteLevel;
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &whiteLevel);

    if (!picture.preview.isEmpty()) {
        toff_t previewOffset = 0;
        TIFFSetField(tiff, TIFFTAG_SUBIFD, uint16_t(1), &previewOffset);
    }
    if (!picture.exif.empty())
        TIFFSetField(tiff, TIFFTAG_EXIFIFD, uint64_t(0));   // its room kept for the EXIF directory's offset

    // Uncompressed samples in the machine's own order, which the file is written in: each strip goes to the file as
    // it was filled, without libtiff's copy of it.
    const size_t width = size_t(picture.width);
    std::vector<uint16_t> strip(size_t(rowsPerStrip) * width);
    for (int first = 0, index = 0; first < picture.height; first += rowsPerStrip, ++index) {
        const int rows = std::min(rowsPerStrip, picture.height - first);
        for (int row = 0; row < rows; ++row)
            picture.mosaicRow(first + row, std::span<uint16_t>(strip).subspan(size_t(row) * width, width));
        const tmsize_t bytes = tmsize_t(size_t(rows) * width * 2);
        if (TIFFWriteRawStrip(tiff, uint32_t(index), strip.data(), bytes) != bytes) {
            TIFFClose(tiff);
            return makeError("DNG: libtiff could not write the rows from " + std::to_string(first));
        }
    }
    if (!picture.preview.isEmpty()) {
        if (auto written = writePreview(tiff, picture.preview); !written) {
            TIFFClose(tiff);
            return written.error();
        }
    }
    bool flushed = TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    if (!flushed)
        return makeError("DNG: libtiff could not finish the file");
    finishFirstDirectory(file.bytes, picture.exif);
    return std::move(file.bytes);
}

Result<Image> readPreview(std::span<const uint8_t> data)
{
    TiffMemoryFile file;
    file.readOnly = data;
    TIFF* tiff = openTiff(file, "r");
    if (!tiff)
        return makeError("DNG: the data is no TIFF file");
    Result<Image> image = previewOf(tiff);
    TIFFClose(tiff);
    return image;
}

Result<Image> readPreview(int fd)
{
    TiffOpenFile file{fd};
    TIFF* tiff = openTiff(file);
    if (!tiff)
        return makeError("DNG: the file is no TIFF file");
    Result<Image> image = previewOf(tiff);
    TIFFClose(tiff);
    return image;
}
}
