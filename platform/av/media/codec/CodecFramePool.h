#pragma once
#include "platform/av/media/codec/FFmpegSupport.h"

#include <memory>

struct AVBufferPool;

namespace av {

// Frames of a codec context's size and pixel format whose planes come from pools: an encoder may keep a frame
// while it codes it, and its memory goes back for a later one instead of being allocated for every picture.
class CodecFramePool {
public:
    // A frame for `context` (size, format, colour range and, for a fixed quantiser, its quality), its rows aligned
    // so that the encoder reads them where they lie.
    Result<ffmpeg::FramePtr> frame(const AVCodecContext& context);

private:
    struct PoolDeleter {
        void operator()(AVBufferPool* pool) const;
    };
    std::unique_ptr<AVBufferPool, PoolDeleter> m_planePools[4];
};

}
