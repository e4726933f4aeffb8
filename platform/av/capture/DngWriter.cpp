#include "platform/av/capture/DngWriter.h"

#include <algorithm>
#include <cstring>
#include <tiffio.h>

#ifndef PHOTOMETRIC_LINEARRAW
#define PHOTOMETRIC_LINEARRAW 34892
#endif

namespace av::dng {

namespace {

// libtiff writes through these callbacks into memory.
struct MemoryFile {
    plist::Data bytes;
    toff_t position = 0;
};

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    tsize_t available = tsize_t(file->bytes.size()) - tsize_t(file->position);
    tsize_t count = std::max<tsize_t>(0, std::min(size, available));
    std::memcpy(buffer, file->bytes.data() + file->position, size_t(count));
    file->position += toff_t(count);
    return count;
}

tsize_t writeProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    size_t end = size_t(file->position) + size_t(size);
    if (end > file->bytes.size())
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, buffer, size_t(size));
    file->position = end;
    return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    switch (whence) {
    case SEEK_SET: file->position = offset; break;
    case SEEK_CUR: file->position += offset; break;
    case SEEK_END: file->position = toff_t(file->bytes.size()) + offset; break;
    }
    return file->position;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return toff_t(static_cast<MemoryFile*>(handle)->bytes.size()); }
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

}

Result<plist::Data> write(const RawPicture& picture)
{
    const int channels = picture.linear ? 3 : 1;
    if (picture.width <= 0 || picture.height <= 0
        || picture.samples.size() != size_t(picture.width) * size_t(picture.height) * size_t(channels))
        return makeError("DNG: the samples do not fill a picture of the given size");

    MemoryFile file;
    TIFF* tiff = TIFFClientOpen("photo.dng", "w", &file, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                unmapProc);
    if (!tiff)
        return makeError("DNG: libtiff could not start the file");

    const uint8_t dngVersion[4] = {1, 4, 0, 0};
    const uint8_t dngBackwardVersion[4] = {1, 1, 0, 0};
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, picture.linear ? PHOTOMETRIC_LINEARRAW : PHOTOMETRIC_CFA);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(std::clamp(picture.exifOrientation, 1, 8)));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max(1, 65536 / (picture.width * channels * 2))));
    TIFFSetField(tiff, TIFFTAG_MAKE, picture.make.c_str());
    TIFFSetField(tiff, TIFFTAG_MODEL, picture.model.c_str());
    if (!picture.dateTime.empty())
        TIFFSetField(tiff, TIFFTAG_DATETIME, picture.dateTime.c_str());
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "Zentrix simulated camera");
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, dngVersion);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, dngBackwardVersion);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, (picture.make + " " + picture.model).c_str());
    if (!picture.linear) {
        const uint16_t repeat[2] = {2, 2};
        const uint8_t pattern[4] = {0, 1, 1, 2};   // red, green / green, blue
        TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
        TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    }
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

    const size_t rowSamples = size_t(picture.width) * size_t(channels);
    std::vector<uint16_t> row(rowSamples);
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(row.data(), picture.samples.data() + size_t(y) * rowSamples, rowSamples * 2);
        if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0) {
            TIFFClose(tiff);
            return makeError("DNG: libtiff could not write row " + std::to_string(y));
        }
    }
    bool flushed = TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    if (!flushed)
        return makeError("DNG: libtiff could not finish the file");
    return std::move(file.bytes);
}

}
