#pragma once
#include "platform/av/media/asset/OutputSettings.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/Result.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace av {

// A rectangle of a picture's pixels.
struct PictureRegion {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureRegion&) const = default;
};

// The middle of a `sourceWidth` x `sourceHeight` picture that has the proportions of `targetWidth` x
// `targetHeight`, so that scaled to that size it is scaled alike both ways; its corner and sides are even, as 4:2:0
// chroma needs. The whole picture where the proportions are already the same.
PictureRegion aspectFillRegion(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// Converts and scales pictures between pixel buffers and FFmpeg frames (FFmpeg's scaler), keeping its set-up
// between calls of the same shape.
class FrameScaler {
public:
    FrameScaler() = default;
    explicit FrameScaler(VideoScalingMode mode) : m_scalingMode(mode) {}
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // A pixel buffer into `frame`, whose size, format and planes are already set, as the scaling mode fits it.
    Result<void> scale(const PixelBuffer& source, AVFrame& frame);
    void setScalingMode(VideoScalingMode mode) { m_scalingMode = mode; }
    // Rows [firstRow, firstRow + rowCount) of a BGRA buffer into the same rows of a frame of its size (planar
    // 4:2:0 or other; firstRow even), so that bands of one picture can be converted at once, a scaler each.
    Result<void> scaleRows(const PixelBuffer& source, AVFrame& frame, int firstRow, int rowCount);
    // A decoded frame into a BGRA `destination` of any size.
    Result<void> scale(const AVFrame& frame, PixelBuffer& destination);
    // A BGRA picture into a bi-planar 4:2:0 `destination` of its size, in the destination's range (BT.601).
    Result<void> convert(const PixelBuffer& source, PixelBuffer& destination);

private:
    struct Picture {
        const uint8_t* const* planes;
        const int* strides;
        int width;
        int height;
        AVPixelFormat format;
        bool fullRange;
    };
    // `sameSize`: a conversion without scaling, where a cheap filter gives the same picture.
    Result<void> scale(const Picture& source, uint8_t* const* planes, const int* strides, int width, int height,
                       AVPixelFormat format, bool fullRange, bool sameSize = false);

    VideoScalingMode m_scalingMode = VideoScalingMode::Resize;
    SwsContext* m_context = nullptr;
    int m_ranges = -1;   // the colour ranges m_context was set up for
    int m_flags = 0;     // the filter m_context was set up with
};

}
