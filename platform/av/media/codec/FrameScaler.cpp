/*
 * Converts pictures between platform pixel buffers and FFmpeg frames. A BGRA picture going into a
 * yuv420p or yuvj420p frame of its own size goes through convertBgraToYuv420; every other
 * conversion goes through one cached swscale context. That context is rebuilt when the scaling
 * flags change, and it gets new colour-range details when it is new or the pair of ranges changes.
 * Encoding can crop the source to an aspect-fill region, scaleRows converts horizontal bands of a
 * picture one at a time, and decoded frames come out as BGRA only.
 */
#include "platform/av/media/codec/FrameScaler.h"

#include "platform/av/media/codec/BgraToYuv420.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace av {

namespace {

// Both bi-planar ranges map to NV12; their range is carried separately in the picture's fullRange
// flag.
AVPixelFormat avFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA32: return AV_PIX_FMT_BGRA;
    case PixelFormat::Gray16: return AV_PIX_FMT_GRAY16;
    case PixelFormat::BiPlanar420VideoRange:
    case PixelFormat::BiPlanar420FullRange: return AV_PIX_FMT_NV12;
    }
    return AV_PIX_FMT_NONE;
}

// The yuvj formats count as full range whatever the frame's range tag says.
bool isFullRange(AVPixelFormat format, AVColorRange range)
{
    return range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P
        || format == AV_PIX_FMT_YUVJ444P;
}

// A BGRA picture into a 4:2:0 frame of its size (what Motion-JPEG and H.264 frames need) is converted by our own
// code, which does it several times faster than FFmpeg's scaler.
bool convertsDirectly(const PixelBuffer& source, const AVFrame& frame)
{
    const auto format = AVPixelFormat(frame.format);
    return source.pixelFormat() == PixelFormat::BGRA32 && source.width() == frame.width
        && source.height() == frame.height && (format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUV420P);
}

// The bytes a column of the picture takes in a row of a plane of this format (4:2:0 chroma: a Cb and Cr pair for
// every two columns).
int bytesPerColumn(PixelFormat format)
{
    // Used for the crop's x offset: with an even x, x bytes reach the same column in both NV12
    // planes, since each Cb and Cr pair covers two columns.
    switch (format) {
    case PixelFormat::BGRA32: return 4;
    case PixelFormat::Gray16: return 2;
    case PixelFormat::BiPlanar420VideoRange:
    case PixelFormat::BiPlanar420FullRange: return 1;
    }
    return 1;
}

void convertRows(const PixelBuffer& source, AVFrame& frame, int firstRow, int rowCount)
{
    // The chroma planes hold half as many rows, so an even firstRow lands on its own chroma row.
    uint8_t* const planes[3] = {frame.data[0] + ptrdiff_t(firstRow) * frame.linesize[0],
                                frame.data[1] + ptrdiff_t(firstRow / 2) * frame.linesize[1],
                                frame.data[2] + ptrdiff_t(firstRow / 2) * frame.linesize[2]};
    convertBgraToYuv420(source.baseAddress() + size_t(firstRow) * source.bytesPerRow(), source.bytesPerRow(),
                        source.width(), rowCount, isFullRange(AVPixelFormat(frame.format), frame.color_range), planes,
                        frame.linesize);
}
}

// The largest centred part of the source with the target's shape, with even size and offset. E.g.
// 1920 x 1080 into 1000 x 1000: 1920000 > 1080000, so width = 1080 and x = 840 / 4 * 2 = 420.
PictureRegion aspectFillRegion(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    const PictureRegion whole{0, 0, sourceWidth, sourceHeight};
    // A non-positive size on either side gives the whole picture.
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return whole;
    // Shapes are compared by cross products in 64 bits, with no division or overflow.
    const int64_t sourceSpan = int64_t(sourceWidth) * targetHeight, targetSpan = int64_t(targetWidth) * sourceHeight;
    // The even length nearest to `exact`, within the picture.
    auto even = [](double exact, int most) { return int(std::clamp<int64_t>(std::llround(exact / 2) * 2, 2, most)); };
    PictureRegion region = whole;
    if (sourceSpan > targetSpan) {   // wider than the target: its sides go
        region.width = even(double(sourceHeight) * targetWidth / targetHeight, sourceWidth);
        // Halves the spare width, rounded down to even; e.g. 842 spare gives x = 420.
        region.x = (sourceWidth - region.width) / 4 * 2;
    } else if (sourceSpan < targetSpan) {   // taller: its top and bottom go
        region.height = even(double(sourceWidth) * targetHeight / targetWidth, sourceHeight);
        region.y = (sourceHeight - region.height) / 4 * 2;
    }
    return region;
}

FrameScaler::~FrameScaler() { sws_freeContext(m_context); }

Result<void> FrameScaler::scale(const PixelBuffer& source, AVFrame& frame)
{
    // The direct path needs equal sizes, so the scaling mode plays no part in it.
    if (convertsDirectly(source, frame)) {
        convertRows(source, frame, 0, frame.height);
        return {};
    }
    const PictureRegion region = m_scalingMode == VideoScalingMode::ResizeAspectFill
        ? aspectFillRegion(source.width(), source.height(), frame.width, frame.height)
        : PictureRegion{0, 0, source.width(), source.height()};
    const uint8_t* planes[2] = {};
    int strides[2] = {};
    // BGRA and Gray16 have one plane and NV12 has two, so at most two source planes are set.
    for (int plane = 0; plane < std::min(2, source.planeCount()); ++plane) {
        // 4:2:0 chroma rows stand for two rows of the picture; the region's corner is even.
        const int row = plane == 0 ? region.y : region.y / 2;
        strides[plane] = int(source.bytesPerRowOfPlane(plane));
        planes[plane] = source.baseAddressOfPlane(plane) + size_t(row) * size_t(strides[plane])
            + size_t(region.x) * size_t(bytesPerColumn(source.pixelFormat()));
    }
    // Only the region is handed to swscale, which stretches it over the whole frame.
    Picture picture{planes,
                    strides,
                    region.width,
                    region.height,
                    avFormat(source.pixelFormat()),
                    source.pixelFormat() == PixelFormat::BiPlanar420FullRange};
    AVPixelFormat format = AVPixelFormat(frame.format);
    return scale(picture, frame.data, frame.linesize, frame.width, frame.height, format,
                 isFullRange(format, frame.color_range));
}

Result<void> FrameScaler::scaleRows(const PixelBuffer& source, AVFrame& frame, int firstRow, int rowCount)
{
    // Bands must start on an even row so that the 4:2:0 chroma rows of each band line up with its
    // picture rows.
    if (source.pixelFormat() != PixelFormat::BGRA32 || source.width() != frame.width || source.height() != frame.height
        || firstRow % 2 != 0 || rowCount <= 0 || firstRow + rowCount > frame.height)
        return makeError("only the rows of a BGRA picture of the frame's size convert in bands");
    if (convertsDirectly(source, frame)) {
        convertRows(source, frame, firstRow, rowCount);
        return {};
    }
    const AVPixelFormat format = AVPixelFormat(frame.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor)
        return makeError("cannot convert pictures of this format");
    // The band is treated as a picture of its own, rowCount rows high, starting at firstRow.
    const uint8_t* planes[1] = {source.baseAddress() + size_t(firstRow) * source.bytesPerRow()};
    int strides[1] = {int(source.bytesPerRow())};
    Picture band{planes, strides, source.width(), rowCount, AV_PIX_FMT_BGRA, true};
    uint8_t* targets[4] = {};
    // Targets move down by firstRow, shifted for the chroma planes only; the loop stops at the
    // first plane the frame lacks.
    for (int plane = 0; plane < 4 && frame.data[plane]; ++plane) {
        const int shift = (plane == 1 || plane == 2) ? descriptor->log2_chroma_h : 0;
        targets[plane] = frame.data[plane] + ptrdiff_t(firstRow >> shift) * frame.linesize[plane];
    }
    // Source and frame have the same width and the band keeps its height, so the fast bilinear
    // flags apply. A band of a different height makes the cached context be rebuilt.
    return scale(band, targets, frame.linesize, frame.width, rowCount, format, isFullRange(format, frame.color_range),
                 true);
}

Result<void> FrameScaler::scale(const AVFrame& frame, PixelBuffer& destination)
{
    if (destination.pixelFormat() != PixelFormat::BGRA32)
        return makeError("decoded frames are delivered as BGRA only");
    AVPixelFormat format = AVPixelFormat(frame.format);
    Picture picture{frame.data,   frame.linesize, frame.width,
                    frame.height, format,         isFullRange(format, frame.color_range)};
    uint8_t* planes[1] = {destination.baseAddress()};
    int strides[1] = {int(destination.bytesPerRow())};
    // Decoded frames are scaled to the destination buffer's size, with bicubic filtering when the
    // sizes differ.
    return scale(picture, planes, strides, destination.width(), destination.height(), AV_PIX_FMT_BGRA, true);
}

Result<void> FrameScaler::convert(const PixelBuffer& source, PixelBuffer& destination)
{
    if (source.pixelFormat() != PixelFormat::BGRA32 || !isBiPlanar420(destination.pixelFormat())
        || source.width() != destination.width() || source.height() != destination.height())
        return makeError("only a BGRA picture converts to a bi-planar one of its size");
    const uint8_t* from[1] = {source.baseAddress()};
    int fromStrides[1] = {int(source.bytesPerRow())};
    uint8_t* planes[2] = {destination.baseAddressOfPlane(0), destination.baseAddressOfPlane(1)};
    int strides[2] = {int(destination.bytesPerRowOfPlane(0)), int(destination.bytesPerRowOfPlane(1))};
    Picture picture{from, fromStrides, source.width(), source.height(), AV_PIX_FMT_BGRA, true};
    // The NV12 output's range follows the destination's pixel format.
    return scale(picture, planes, strides, destination.width(), destination.height(), AV_PIX_FMT_NV12,
                 destination.pixelFormat() == PixelFormat::BiPlanar420FullRange, true);
}

Result<void> FrameScaler::scale(const Picture& source, uint8_t* const* planes, const int* strides, int width,
                                int height, AVPixelFormat format, bool fullRange, bool sameSize)
{
    // Kept to tell afterwards whether sws_getCachedContext returned a different context.
    SwsContext* previous = m_context;
    const int flags = sameSize ? SWS_FAST_BILINEAR : SWS_BICUBIC;
    // A change of flags drops the context and clears previous, so the new one always receives its
    // colour details.
    if (flags != m_flags) {
        sws_freeContext(m_context);
        m_context = nullptr;
        previous = nullptr;
        m_flags = flags;
    }
    m_context = sws_getCachedContext(m_context, source.width, source.height, source.format, width, height, format,
                                     flags, nullptr, nullptr, nullptr);
    if (!m_context)
        return makeError("cannot convert pictures of this format or size");
    // Both range flags packed into one value; e.g. a full-range source into a video-range frame
    // gives 1.
    int ranges = (source.fullRange ? 1 : 0) | (fullRange ? 2 : 0);
    // A reused context keeps its earlier details. Brightness is 0, and contrast and saturation are
    // 1 << 16 (1.0 in 16.16).
    if (m_context != previous || ranges != m_ranges) {
        const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(m_context, coefficients, source.fullRange, coefficients, fullRange, 0, 1 << 16,
                                 1 << 16);
        m_ranges = ranges;
    }
    // sws_scale returns the output rows it wrote; zero or a negative value counts as failure.
    int rows = sws_scale(m_context, source.planes, source.strides, 0, source.height, planes, strides);
    if (rows <= 0)
        return makeError("picture conversion failed");
    return {};
}

}
