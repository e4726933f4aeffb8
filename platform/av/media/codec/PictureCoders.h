#pragma once
#include "platform/av/media/codec/CodecFramePool.h"
#include "platform/av/media/codec/FFmpegSupport.h"
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBuffer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace av {

// Codes the pictures of an intra-only codec (Motion-JPEG) several at a time, each on a thread of the
// high-priority global queue with a codec context, frame pool and scaler of its own, so that a stream whose
// pictures take longer to code than the time between them keeps up on several cores. A picture given while every
// coder is busy waits for the first coder free, up to as many pictures as there are coders or, for small
// pictures, up to 128 MB of them, so that coders whose threads wait a moment for a core lose no picture. A picture is
// held, not copied, until it is coded, and let go then; the packets come back in the order the pictures were given. A
// BGRA picture of the stream's size is coded by libjpeg-turbo straight from where it lies, which turns and subsamples
// its colours on the way (about three times as fast as converting it for the codec first); other pictures are converted
// and coded by the codec context.
class PictureCoders {
public:
    using OpenContext = std::function<Result<ffmpeg::CodecContextPtr>()>;
    // `count` coders, each with a context from `openContext` (one that codes a picture into one packet at once);
    // `jpegQuality` (0 to 1) is the quality of the pictures coded by libjpeg-turbo, below 0 none is; pictures of
    // another size than the context's are fitted to it as `scaling` says.
    static Result<std::shared_ptr<PictureCoders>> open(int count, double jpegQuality, VideoScalingMode scaling,
                                                       const OpenContext& openContext);
    // Lets go of the pictures that wait and of the coded handler, but waits for no picture being coded: its owner
    // may hold a lock the handlers need, on a pool whose every thread a handler may hold. The coders' threads keep
    // what they share alive until they are done.
    ~PictureCoders();
    PictureCoders(const PictureCoders&) = delete;
    PictureCoders& operator=(const PictureCoders&) = delete;

    // Every coder is busy and as many pictures wait for one: a picture given now would be refused.
    bool isFull() const;
    // No picture is being coded and no coded handler runs.
    bool isIdle() const;
    // Waits until no picture is being coded (handlers may still run); called without any lock a handler takes.
    void waitUntilCoded() const;
    // Starts coding `picture` at `pts` on a free coder, or has it wait for one; false, and nothing started, when
    // full.
    bool code(std::shared_ptr<const PixelBuffer> picture, int64_t pts);
    // Codes `picture` on the calling thread once a coder is free; the caller keeps the picture.
    void codeHere(const PixelBuffer& picture, int64_t pts);
    // Runs on a coder's thread each time it has coded a picture given to code(), once its packet can be taken,
    // so that packets reach the file as they are made, not only with the next picture. Set before coding.
    void setCodedHandler(std::function<void()> handler);
    // The packets of the pictures coded so far, in the order they were given, up to the first one still being
    // coded; with `all`, after waiting for every one. A picture that could not be coded fails the call.
    Result<std::vector<ffmpeg::PacketPtr>> take(bool all);

private:
    struct Coder {
        ffmpeg::CodecContextPtr context;
        CodecFramePool frames;
        FrameScaler scaler;
    };
    // A picture given to code() and its place in the order.
    struct Picture {
        std::shared_ptr<const PixelBuffer> picture;
        int64_t pts = 0;
        uint64_t order = 0;
    };
    // What the coders' threads share with this object; they keep it alive until they are done.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::unique_ptr<Coder>> coders;
        std::vector<size_t> free;      // indexes of the coders not coding a picture
        std::deque<Picture> waiting;   // pictures given while every coder was busy
        size_t waitingBytes = 0;       // the memory of the pictures that wait
        uint64_t nextGiven = 0;        // the order number of the next picture given
        uint64_t nextTaken = 0;        // the order number of the next packet to hand out
        std::map<uint64_t, Result<ffmpeg::PacketPtr>> coded;
        double jpegQuality = -1;
        std::function<void()> codedHandler;
        int handlersRunning = 0;
        // As many pictures wait as there are coders, and they hold enough memory: no more may wait.
        bool waitingIsFull() const;
    };
    explicit PictureCoders(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    static Result<ffmpeg::PacketPtr> codeWith(Coder& coder, double jpegQuality, const PixelBuffer& picture,
                                              int64_t pts);
    // On a coder's thread: codes `first`, then the pictures that wait, until none does.
    static void codeOnThread(const std::shared_ptr<State>& state, size_t coder, Picture first);
    // Hands `first` to a coder's thread; when the pool drops it (the process ends), it and the pictures that wait
    // are filed as failed instead, so that the coder is free again and nothing waits for it for ever.
    static void dispatchToCoder(const std::shared_ptr<State>& state, size_t coder, Picture first);
    // Files the packet and frees the coder, or hands it the next picture that waits (`next`); the coded handler
    // to run, when asked for and set.
    static std::function<void()> finished(State& state, size_t coder, uint64_t order, Result<ffmpeg::PacketPtr> packet,
                                          bool withHandler, std::optional<Picture>& next);

    std::shared_ptr<State> m_state;
};

}
