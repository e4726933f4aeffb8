#include "platform/av/media/codec/CodecFramePool.h"

#include <gtest/gtest.h>

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace codecframepooltests {

using namespace av;

namespace {

ffmpeg::CodecContextPtr yuvContext()
{
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(nullptr));
    context->width = 33;
    context->height = 17;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    return context;
}

}

// An encoder may hold a frame on its own thread: its planes must not be handed out again until it lets go, and a
// frame it still holds when the pool goes stays readable.
TEST(CodecFramePool, PlanesComeBackOnlyWhenTheLastReferenceGoesAndOutliveThePool)
{
    ffmpeg::CodecContextPtr context = yuvContext();
    std::optional<CodecFramePool> pool(std::in_place);
    Result<ffmpeg::FramePtr> held = pool->frame(*context);
    ASSERT_TRUE(held);
    ASSERT_GE((*held)->linesize[0], 33);
    ffmpeg::FramePtr encoderCopy = ffmpeg::makeFrame();
    ASSERT_EQ(av_frame_ref(encoderCopy.get(), held->get()), 0);
    uint8_t* const heldLuma = (*held)->data[0];
    held->reset();

    Result<ffmpeg::FramePtr> second = pool->frame(*context);
    ASSERT_TRUE(second);
    EXPECT_NE((*second)->data[0], heldLuma);   // the encoder still reads the first frame
    encoderCopy.reset();
    Result<ffmpeg::FramePtr> third = pool->frame(*context);
    ASSERT_TRUE(third);
    EXPECT_EQ((*third)->data[0], heldLuma);   // let go: reused, not allocated again

    // Drawn on after the pool is gone (the address sanitizer checks the memory is still there).
    pool.reset();
    for (int plane = 0; plane < 3; ++plane)
        (*third)->data[plane][0] = uint8_t(plane);
    EXPECT_EQ((*third)->data[2][0], 2);
}

}
