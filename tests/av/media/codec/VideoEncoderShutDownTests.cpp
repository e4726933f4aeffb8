#include "platform/av/media/codec/VideoEncoder.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/support/HangLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace videoencodershutdowntests {

namespace {

// A large frame, which the encoder converts in bands on the global pool, of one grey.
std::shared_ptr<av::PixelBuffer> greyFrame()
{
    auto frame = av::PixelBuffer::create(1920, 1080, av::PixelFormat::BGRA32);
    frame->fill(0x80, 0x80, 0x80, 0xff);
    return frame;
}

// The mean luma of the last picture's bottom rows, decoded from H.264 packets; -1 when none decodes.
double bottomLuma(const std::vector<av::ffmpeg::PacketPtr>& packets)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    double luma = -1;
    if (context && frame && avcodec_open2(context, codec, nullptr) >= 0) {
        for (const auto& packet : packets)
            avcodec_send_packet(context, packet.get());
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, frame) == 0) {
            constexpr int rows = 16;
            double sum = 0;
            for (int row = frame->height - rows; row < frame->height; ++row)
                for (int x = 0; x < frame->width; ++x)
                    sum += frame->data[0][size_t(row) * size_t(frame->linesize[0]) + size_t(x)];
            luma = sum / (double(rows) * frame->width);
        }
    }
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return luma;
}

}

// A movie finished as the process ends, after the global pool has shut down (the quit's own last steps): the
// bands of a frame and the pictures of a Motion-JPEG encoder are dropped by the pool, and the encoder must
// neither wait for them for ever nor hand on a frame it did not make. The pool shuts down once per process,
// so each row runs in a process of its own, which a stuck wait ends by its alarm.
TEST(VideoEncoderShutDown, FramesGivenAfterThePoolShutDownAreCodedOrRefusedButNeverAwaitedForEver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        av::VideoCodec codec;
        int picturesAtOnce;
    };
    for (const Case row : {Case{av::VideoCodec::H264, 1}, Case{av::VideoCodec::JPEG, 4}}) {
        EXPECT_EXIT(
            {
                ::alarm(unsigned(hangLimit));
                av::VideoSettings settings;
                settings.codec = row.codec;
                settings.width = 1920;
                settings.height = 1080;
                settings.quality = 0.6;
                auto encoder = av::VideoEncoder::open(settings, 600, false, row.picturesAtOnce);
                if (!encoder)
                    std::_Exit(2);
                dispatch::shutDownGlobalQueues();
                std::vector<av::ffmpeg::PacketPtr> packets;
                auto sink = [&](av::ffmpeg::PacketPtr packet) -> Result<void> {
                    packets.push_back(std::move(packet));
                    return {};
                };
                const auto frame = greyFrame();
                bool coded = true;
                for (int i = 0; i < 3 && coded; ++i)
                    coded = row.picturesAtOnce > 1 ? (*encoder)->encode(frame, i * 20, sink).ok()
                                                   : (*encoder)->encode(*frame, i * 20, sink).ok();
                const bool finished = (*encoder)->finish(60, sink).ok();
                // H.264 converts the dropped bands itself and codes every frame whole, grey to its last row (luma
                // 126 for this grey); the Motion-JPEG coders' dropped pictures fail the movie instead of holding it.
                const bool verdict = row.picturesAtOnce > 1
                    ? !(coded && finished)
                    : coded && finished && packets.size() == 3 && std::abs(bottomLuma(packets) - 126) < 8;
                encoder->reset();
                std::_Exit(verdict ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (row.codec == av::VideoCodec::H264 ? "H.264" : "Motion-JPEG");
    }
}

// Pictures handed to Motion-JPEG coders whose blocks wait for a thread of a busy pool, more of them than there are
// coders, when the pool shuts down and drops those blocks: every picture is let go and filed as not coded, those
// that waited behind each coder's first included, so that the coders are free again and the finish ends at once.
TEST(VideoEncoderShutDown, CoderBlocksDroppedUnstartedLetGoOfEveryPictureThatWaitedForThem)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(unsigned(hangLimit));
            constexpr int poolThreads = 16;
            constexpr int coders = 2;
            constexpr int pictures = 3 * coders;
            av::VideoSettings settings;
            settings.codec = av::VideoCodec::JPEG;
            settings.width = 64;
            settings.height = 48;
            settings.quality = 0.6;
            auto encoder = av::VideoEncoder::open(settings, 600, false, coders);
            if (!encoder)
                std::_Exit(2);
            // Every thread of the coders' pool waits for a group whose own block is queued behind the coders'.
            dispatch::Queue& pool = dispatch::globalQueue(dispatch::Priority::High);
            dispatch::Group behind;
            behind.enter();
            dispatch::Semaphore started;
            for (int i = 0; i < poolThreads; ++i)
                pool.async([&] {
                    started.signal();
                    behind.wait(hangLimit);
                });
            for (int i = 0; i < poolThreads; ++i)
                started.wait(hangLimit);
            auto picture = av::PixelBuffer::create(64, 48, av::PixelFormat::BGRA32);
            picture->fill(0x80, 0x80, 0x80, 0xff);
            auto sink = [](av::ffmpeg::PacketPtr) -> Result<void> { return {}; };
            for (int i = 0; i < pictures; ++i)
                if (!(*encoder)->encode(std::shared_ptr<const av::PixelBuffer>(picture), i * 20, sink))
                    std::_Exit(3);
            behind.async(pool, [] {});
            behind.leave();
            if (!dispatch::shutDownGlobalQueues(hangLimit))
                std::_Exit(4);
            const bool letGo = picture.use_count() == 1 && (*encoder)->isIdle();
            const bool verdict = letGo && !(*encoder)->finish(pictures * 20, sink);
            std::_Exit(verdict ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}
