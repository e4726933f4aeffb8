/*
 * Builds encoder input frames whose plane memory comes from one buffer pool per plane. Each pool
 * is made on the first frame that needs it, sized for that frame's plane. Later frames take
 * buffers from the same pools, and a buffer goes back to its pool when the frame holding it
 * releases it.
 */
#include "platform/av/media/codec/CodecFramePool.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace av {

void CodecFramePool::PoolDeleter::operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }

Result<ffmpeg::FramePtr> CodecFramePool::frame(const AVCodecContext& context)
{
    ffmpeg::FramePtr frame = ffmpeg::makeFrame();
    if (!frame)
        return makeError("cannot make a frame");
    frame->width = context.width;
    frame->height = context.height;
    frame->format = context.pix_fmt;
    frame->color_range = context.color_range;
    // A fixed quantiser is read from each picture.
    frame->quality = context.global_quality;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(context.pix_fmt);
    int linesizes[4] = {};
    // Line sizes are computed for the width rounded up to 64; e.g. a 1000-wide yuv420p frame gets
    // a luma stride of 1024 and chroma strides of 512.
    if (!descriptor || av_image_fill_linesizes(linesizes, context.pix_fmt, FFALIGN(context.width, 64)) < 0)
        return makeError("cannot lay out frames of this format");
    for (int plane = 0; plane < av_pix_fmt_count_planes(context.pix_fmt); ++plane) {
        // Only the two chroma planes are shortened vertically; e.g. 4:2:0 at height 721 gives
        // AV_CEIL_RSHIFT(721, 1) = 361 chroma rows.
        const int shift = (plane == 1 || plane == 2) ? descriptor->log2_chroma_h : 0;
        const size_t size = size_t(linesizes[plane]) * size_t(AV_CEIL_RSHIFT(context.height, shift));
        // A pool keeps the buffer size it was made with, so later calls must pass a context of the
        // same size and format.
        if (!m_planePools[plane])
            m_planePools[plane].reset(av_buffer_pool_init(size, nullptr));
        frame->buf[plane] = m_planePools[plane] ? av_buffer_pool_get(m_planePools[plane].get()) : nullptr;
        if (!frame->buf[plane])
            return makeError("out of memory for a frame");
        frame->data[plane] = frame->buf[plane]->data;
        frame->linesize[plane] = linesizes[plane];
    }
    return frame;
}

}
