#include "platform/graphics/JpegCodec.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

// jerror.h reads the types jpeglib.h declares.
#include <jpeglib.h>

#include <jerror.h>

#include "platform/foundation/Log.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/Exiv2Support.h"

namespace jpeg {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the caller.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void exitWithError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings that mean the picture is damaged or cut short: libjpeg would fill the rest with grey and go on.
bool warningMeansDamage(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: return true;
    default: return false;
    }
}

void emitMessage(j_common_ptr cinfo, int level)
{
    if (level == -1 && warningMeansDamage(cinfo->err->msg_code))
        exitWithError(cinfo);
}

void silence(j_common_ptr) {}

void installErrorManager(ErrorManager& manager)
{
    jpeg_std_error(&manager.base);
    manager.base.error_exit = exitWithError;
    manager.base.emit_message = emitMessage;
    manager.base.output_message = silence;
}

// Each scan of a progressive picture passes over all of its coefficients again, so the work of a decode grows with
// its scans times its pixels: a valid file of 883 scans at the largest size decoded took some 25 s of processor time.
// Encoders write ten or so (the JPEG library's own progression writes ten for a colour picture, six for a grey one);
// a decode takes at most the work of a hundred scans at the largest size, and never more than 500 scans (the bound
// the JPEG library's own tools and TurboJPEG offer) however small the picture. A picture asking more is unreadable.
constexpr int64_t kMostScanPixels = 100 * decodelimits::kMaxPixels;
constexpr int64_t kMostScans = 500;

struct ScanLimit {
    jpeg_progress_mgr base{};   // first: libjpeg hands the progress hook this
    int64_t mostScans = kMostScans;
};

void checkScans(j_common_ptr cinfo)
{
    const auto* limit = reinterpret_cast<const ScanLimit*>(cinfo->progress);
    const int scan = reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number;
    if (scan <= limit->mostScans)
        return;
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(manager->message, sizeof manager->message,
                  "more than %lld scans at %u x %u pixels, more work than any photo takes", (long long)limit->mostScans,
                  unsigned(reinterpret_cast<j_decompress_ptr>(cinfo)->image_width),
                  unsigned(reinterpret_cast<j_decompress_ptr>(cinfo)->image_height));
    std::longjmp(manager->jump, 1);
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    ScanLimit scanLimit;
    DecodedImage image;
    std::vector<uint8_t> cmykRow;
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

uint16_t readBigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// CMYK as Adobe writes it (inverted) to RGBA.
void convertInvertedCmykRow(const uint8_t* cmyk, uint8_t* rgba, int width)
{
    for (int x = 0; x < width; ++x) {
        unsigned k = cmyk[3];
        rgba[0] = uint8_t(cmyk[0] * k / 255);
        rgba[1] = uint8_t(cmyk[1] * k / 255);
        rgba[2] = uint8_t(cmyk[2] * k / 255);
        rgba[3] = 255;
        cmyk += 4;
        rgba += 4;
    }
}

}

std::span<const uint8_t> exifBlockOf(std::span<const uint8_t> data)
{
    static const uint8_t exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return {};
    size_t pos = 2;
    while (pos + 4 <= data.size()) {
        if (data[pos] != 0xFF)
            return {};
        uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {   // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)   // image data or end: no more headers
            return {};
        size_t length = readBigEndian16(&data[pos + 2]);
        if (length < 2 || pos + 2 + length > data.size())
            return {};
        const uint8_t* payload = &data[pos + 4];
        size_t payloadSize = length - 2;
        if (marker == 0xE1 && payloadSize > sizeof exifHeader
            && std::memcmp(payload, exifHeader, sizeof exifHeader) == 0)
            return {payload + sizeof exifHeader, payloadSize - sizeof exifHeader};
        pos += 2 + length;
    }
    return {};
}

static ImageOrientation orientationOf(std::span<const uint8_t> data)
{
    auto block = exifBlockOf(data);
    return block.empty() ? ImageOrientation::Up : imageOrientationFromExif(exiv2support::orientationInExifBlock(block));
}

// Reads the header, and the pixels when asked. One function, because libjpeg's errors jump back to the frame
// that set the jump, which must still be running.
static Result<void> decompress(std::span<const uint8_t> data, Decompressor& state, bool readPixels, int minimumLongSide)
{
    jpeg_decompress_struct& cinfo = state.cinfo;
    cinfo.err = &state.errors.base;
    installErrorManager(state.errors);
    if (setjmp(state.errors.jump))
        return makeError(zlog::concat("JPEG data unreadable: ", state.errors.message));
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!readPixels)
        return {};
    // Checked at full size: a scaled decode still keeps full-size buffers for progressive pictures.
    if (auto size = decodelimits::checkPictureSize("JPEG", cinfo.image_width, cinfo.image_height); !size)
        return size.error();
    const int64_t pixels = int64_t(cinfo.image_width) * cinfo.image_height;
    state.scanLimit.mostScans = std::min(kMostScans, kMostScanPixels / pixels);
    state.scanLimit.base.progress_monitor = checkScans;
    cinfo.progress = &state.scanLimit.base;

    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (minimumLongSide > 0) {
        unsigned longSide = std::max(cinfo.image_width, cinfo.image_height);
        unsigned eighths = 8;
        while (eighths > 1 && (longSide * (eighths - 1) + 7) / 8 >= unsigned(minimumLongSide))
            --eighths;
        cinfo.scale_num = eighths;
        cinfo.scale_denom = 8;
    }
    jpeg_start_decompress(&cinfo);

    Bitmap& bitmap = state.image.bitmap;
    bitmap = Bitmap::uninitialised(int(cinfo.output_width), int(cinfo.output_height));
    std::vector<uint8_t>& cmykRow = state.cmykRow;
    cmykRow.resize(cmyk ? size_t(cinfo.output_width) * 4 : 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? cmykRow.data() : bitmap.row(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            convertInvertedCmykRow(cmykRow.data(), bitmap.row(y), bitmap.width);
    }
    jpeg_finish_decompress(&cinfo);
    return {};
}

Result<ImageInfo> readInfo(std::span<const uint8_t> data)
{
    auto state = std::make_unique<Decompressor>();
    if (auto read = decompress(data, *state, false, 0); !read)
        return read.error();
    ImageInfo info;
    info.format = ImageFormat::Jpeg;
    info.pixelWidth = int(state->cinfo.image_width);
    info.pixelHeight = int(state->cinfo.image_height);
    info.orientation = orientationOf(data);
    return info;
}

Result<DecodedImage> decode(std::span<const uint8_t> data, int minimumLongSide)
{
    auto state = std::make_unique<Decompressor>();
    if (auto read = decompress(data, *state, true, minimumLongSide); !read)
        return read.error();
    state->image.orientation = orientationOf(data);
    return std::move(state->image);
}

namespace {

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~Compressor()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

// APP1 segments hold at most 65533 bytes of payload.
constexpr size_t kMaxSegmentPayload = 65533;

}

Result<plist::Data> encode(const Bitmap& bitmap, double quality, std::span<const uint8_t> exifBlock,
                           const std::string& xmpPacket)
{
    if (bitmap.isEmpty())
        return makeError("an empty bitmap cannot be encoded as JPEG");
    return encodePixels(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.stride(), false, quality, exifBlock,
                        xmpPacket);
}

Result<plist::Data> encodePixels(const uint8_t* pixels, int width, int height, size_t bytesPerRow, bool bgr,
                                 double quality, std::span<const uint8_t> exifBlock, const std::string& xmpPacket)
{
    if (!pixels || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4)
        return makeError("an empty picture cannot be encoded as JPEG");
    static const char exifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    static const char xmpHeader[] = "http://ns.adobe.com/xap/1.0/";   // with its terminating zero
    std::vector<uint8_t> exifSegment, xmpSegment;
    if (!exifBlock.empty()) {
        exifSegment.assign(exifHeader, exifHeader + sizeof exifHeader);
        exifSegment.insert(exifSegment.end(), exifBlock.begin(), exifBlock.end());
    }
    if (!xmpPacket.empty()) {
        xmpSegment.assign(xmpHeader, xmpHeader + sizeof xmpHeader);
        xmpSegment.insert(xmpSegment.end(), xmpPacket.begin(), xmpPacket.end());
    }
    if (exifSegment.size() > kMaxSegmentPayload || xmpSegment.size() > kMaxSegmentPayload)
        return makeError("image metadata too large for a JPEG segment");

    auto state = std::make_unique<Compressor>();
    jpeg_compress_struct& cinfo = state->cinfo;
    cinfo.err = &state->errors.base;
    installErrorManager(state->errors);
    if (setjmp(state->errors.jump))
        return makeError(zlog::concat("JPEG encoding failed: ", state->errors.message));
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &state->buffer, &state->size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = bgr ? JCS_EXT_BGRX : JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    int q = std::clamp(int(std::lround(quality * 100)), 1, 100);
    jpeg_set_quality(&cinfo, q, TRUE);
    // EXIF wants its segment first; a JFIF segment before it confuses strict readers.
    if (!exifSegment.empty())
        cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (!exifSegment.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exifSegment.data(), unsigned(exifSegment.size()));
    if (!xmpSegment.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, xmpSegment.data(), unsigned(xmpSegment.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels + size_t(cinfo.next_scanline) * bytesPerRow);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return plist::Data(state->buffer, state->buffer + state->size);
}
}
