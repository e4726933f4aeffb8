/*
 * Keeps everything the coders' threads touch in one State reached through a shared_ptr, which each
 * dispatched task also holds, so this object may go away while tasks finish. code() takes a free
 * coder index or queues the picture; dispatchToCoder runs codeOnThread on the high-priority global
 * queue; every finished picture passes through finished(), which files its packet under its order
 * number and either hands the coder the next waiting picture or returns it to the free list.
 * take() then hands packets out by looking up nextTaken in the coded map, stopping at the first
 * gap. State changes only under its mutex, and changed is notified whenever a coder is freed,
 * handed on or a handler ends.
 */
#include "platform/av/media/codec/PictureCoders.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/JpegCodec.h"

#include <cstring>

namespace av {

// At least one coder is made even when count is zero or negative. If any openContext call fails,
// its error is returned and the coders already opened are dropped with the state.
Result<std::shared_ptr<PictureCoders>> PictureCoders::open(int count, double jpegQuality, VideoScalingMode scaling,
                                                           const OpenContext& openContext)
{
    auto state = std::make_shared<State>();
    state->jpegQuality = jpegQuality;
    for (int i = 0; i < std::max(1, count); ++i) {
        Result<ffmpeg::CodecContextPtr> context = openContext();
        if (!context)
            return context.error();
        auto coder = std::make_unique<Coder>();
        coder->context = std::move(*context);
        coder->scaler.setScalingMode(scaling);
        state->coders.push_back(std::move(coder));
        // The free list is used as a stack from its back, so with three coders the first picture
        // goes to coder 2.
        state->free.push_back(size_t(i));
    }
    return std::shared_ptr<PictureCoders>(new PictureCoders(std::move(state)));
}

PictureCoders::~PictureCoders()
{
    // Both are moved out under the lock and destroyed when this function returns. waitingBytes is
    // reset to match the emptied queue. Coders already running keep State alive through their own
    // shared_ptr and still file their results.
    std::deque<Picture> dropped;
    std::function<void()> handler;
    {
        std::lock_guard lock(m_state->mutex);
        dropped.swap(m_state->waiting);
        m_state->waitingBytes = 0;
        handler.swap(m_state->codedHandler);
    }
    // The camera's buffers go back to its pool now, off the lock.
}

void PictureCoders::waitUntilCoded() const
{
    std::unique_lock lock(m_state->mutex);
    // Since finished() only puts a coder back on the free list when nothing waits, every coder
    // being free also means the queue has drained.
    m_state->changed.wait(lock, [&] { return m_state->free.size() == m_state->coders.size(); });
}

namespace {

// Small pictures may wait beyond one per coder up to this much memory, so that a stream of many small pictures
// rides out a longer wait of its coders for a core; large ones stop at one per coder.
constexpr size_t waitingBytesBeyondOnePerCoder = size_t(128) << 20;

// Counts row padding too: for a 1920 x 1080 BGRA picture, 7680 bytes a row times 1080 rows is
// 8,294,400 bytes.
size_t bytesOf(const PixelBuffer& picture)
{
    size_t bytes = 0;
    for (int plane = 0; plane < picture.planeCount(); ++plane)
        bytes += picture.bytesPerRowOfPlane(plane) * size_t(picture.heightOfPlane(plane));
    return bytes;
}

}

// Both limits must be reached. With four coders and pictures of 8,294,400 bytes, 16 waiting hold
// 132,710,400 bytes, still below 134,217,728, so a 17th is queued and then the queue is full. With
// pictures over 32 MB the byte limit is passed sooner, but the count keeps four waiting.
bool PictureCoders::State::waitingIsFull() const
{
    return waiting.size() >= coders.size() && waitingBytes >= waitingBytesBeyondOnePerCoder;
}

bool PictureCoders::isFull() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->free.empty() && m_state->waitingIsFull();
}

// Order numbers are taken under the lock in the order calls enter, so packets come back in call
// order though coders finish out of order. A queued picture's bytes are added here and subtracted
// by finished() when a coder takes it.
bool PictureCoders::code(std::shared_ptr<const PixelBuffer> picture, int64_t pts)
{
    size_t coder;
    Picture given{std::move(picture), pts, 0};
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->free.empty()) {
            if (m_state->waitingIsFull())
                return false;
            given.order = m_state->nextGiven++;
            m_state->waitingBytes += bytesOf(*given.picture);
            m_state->waiting.push_back(std::move(given));
            return true;
        }
        coder = m_state->free.back();
        m_state->free.pop_back();
        given.order = m_state->nextGiven++;
    }
    // Dispatched outside the lock; the coder's index is already off the free list, so no other
    // call can pick it.
    dispatchToCoder(m_state, coder, std::move(given));
    return true;
}

void PictureCoders::dispatchToCoder(const std::shared_ptr<State>& state, size_t coder, Picture first)
{
    // Boxed in a shared_ptr because both callbacks need the picture and only one of them runs. The
    // dropped callback files each picture as failed; finished() then moves the next waiting one
    // into next, so the loop drains the whole queue and finally frees the coder.
    auto handed = std::make_shared<Picture>(std::move(first));
    dispatch::globalQueue(dispatch::Priority::High)
        .async(dispatch::whenDropped([state, coder, handed] { codeOnThread(state, coder, std::move(*handed)); },
                                     [state, coder, handed] {
                                         std::optional<Picture> next = std::move(*handed);
                                         while (next) {
                                             // The order is read before next is cleared, because
                                             // next is also the out-parameter finished() fills.
                                             const uint64_t order = next->order;
                                             next.reset();
                                             finished(*state, coder, order,
                                                      makeError("the picture was not coded: the process is ending"),
                                                      false, next);
                                         }
                                     }));
}

// finished() returns no handler while it hands on another picture, so only the last pass, which
// frees the coder, can yield one. handlersRunning was raised inside finished() under the lock and
// is lowered here after the handler returns, so isIdle() stays false until then.
void PictureCoders::codeOnThread(const std::shared_ptr<State>& state, size_t coder, Picture first)
{
    std::optional<Picture> next = std::move(first);
    std::function<void()> handler;
    while (next) {
        Picture picture = std::move(*next);
        next.reset();
        Result<ffmpeg::PacketPtr> packet =
            codeWith(*state->coders[coder], state->jpegQuality, *picture.picture, picture.pts);
        // The camera's buffer goes back to its pool as soon as its picture is coded.
        picture.picture.reset();
        handler = finished(*state, coder, picture.order, std::move(packet), true, next);
    }
    // The handler runs once the coder is free (it writes every packet ready by then), so that waiting for the
    // coders never waits for a handler.
    if (!handler)
        return;
    handler();
    std::lock_guard lock(state->mutex);
    --state->handlersRunning;
    state->changed.notify_all();
}

bool PictureCoders::isIdle() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->free.size() == m_state->coders.size() && m_state->handlersRunning == 0;
}

void PictureCoders::setCodedHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->codedHandler = std::move(handler);
}

// Blocks on changed until some coder is free. finished() is told not to return the coded handler,
// so it never runs on the caller's thread.
void PictureCoders::codeHere(const PixelBuffer& picture, int64_t pts)
{
    size_t coder;
    uint64_t order;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return !m_state->free.empty(); });
        coder = m_state->free.back();
        m_state->free.pop_back();
        order = m_state->nextGiven++;
    }
    std::optional<Picture> next;
    finished(*m_state, coder, order, codeWith(*m_state->coders[coder], m_state->jpegQuality, picture, pts), false,
             next);
    // A picture given meanwhile waits for this coder: it is coded on a thread of its own.
    if (next)
        dispatchToCoder(m_state, coder, std::move(*next));
}

std::function<void()> PictureCoders::finished(State& state, size_t coder, uint64_t order,
                                              Result<ffmpeg::PacketPtr> packet, bool withHandler,
                                              std::optional<Picture>& next)
{
    std::lock_guard lock(state.mutex);
    // A failure is filed like a packet, under the same order number, so take() stops on it in
    // order.
    state.coded.emplace(order, std::move(packet));
    // A picture that waits keeps the coder busy: it is coded next.
    if (!state.waiting.empty()) {
        next = std::move(state.waiting.front());
        state.waiting.pop_front();
        state.waitingBytes -= bytesOf(*next->picture);
    } else {
        state.free.push_back(coder);
    }
    state.changed.notify_all();
    // The handler is returned only when asked for, set, and the coder has just become free.
    if (!withHandler || !state.codedHandler || next)
        return nullptr;
    ++state.handlersRunning;
    return state.codedHandler;
}

Result<std::vector<ffmpeg::PacketPtr>> PictureCoders::take(bool all)
{
    std::unique_lock lock(m_state->mutex);
    // Waiting for every coder to be free also waits for every queued picture, as above.
    if (all)
        m_state->changed.wait(lock, [&] { return m_state->free.size() == m_state->coders.size(); });
    std::vector<ffmpeg::PacketPtr> packets;
    for (auto next = m_state->coded.find(m_state->nextTaken); next != m_state->coded.end();
         next = m_state->coded.find(m_state->nextTaken)) {
        // The failed entry stays in the map and nextTaken stays on it, so later calls return the
        // same error.
        if (!next->second)
            return next->second.error();
        packets.push_back(std::move(*next->second));
        m_state->coded.erase(next);
        ++m_state->nextTaken;
    }
    return packets;
}

Result<ffmpeg::PacketPtr> PictureCoders::codeWith(Coder& coder, double jpegQuality, const PixelBuffer& picture,
                                                  int64_t pts)
{
    // libjpeg-turbo is used only when a quality is set, the picture is BGRA and exactly the
    // context's size; any other picture is scaled into a pooled frame and coded by the context.
    if (jpegQuality >= 0 && picture.pixelFormat() == PixelFormat::BGRA32 && picture.width() == coder.context->width
        && picture.height() == coder.context->height) {
        Result<plist::Data> coded = jpeg::encodePixels(picture.baseAddress(), picture.width(), picture.height(),
                                                       picture.bytesPerRow(), true, jpegQuality);
        if (!coded)
            return coded.error();
        ffmpeg::PacketPtr packet = ffmpeg::makePacket();
        if (!packet || av_new_packet(packet.get(), int(coded->size())) < 0)
            return makeError("out of memory for a packet");
        std::memcpy(packet->data, coded->data(), coded->size());
        packet->pts = packet->dts = pts;
        // Each JPEG stands on its own, so every packet is marked as a key frame.
        packet->flags |= AV_PKT_FLAG_KEY;
        return packet;
    }
    Result<ffmpeg::FramePtr> frame = coder.frames.frame(*coder.context);
    if (!frame)
        return frame.error();
    if (auto scaled = coder.scaler.scale(picture, **frame); !scaled)
        return scaled.error();
    (*frame)->pts = pts;
    if (int status = avcodec_send_frame(coder.context.get(), frame->get()); status < 0)
        return ffmpeg::error("video encoding failed", status);
    ffmpeg::PacketPtr packet = ffmpeg::makePacket();
    if (!packet)
        return makeError("out of memory for a packet");
    // One receive after one send relies on the context giving out a packet per frame at once; any
    // other status, such as AVERROR(EAGAIN), comes back as an error.
    if (int status = avcodec_receive_packet(coder.context.get(), packet.get()); status < 0)
        return ffmpeg::error("video encoding failed", status);
    return packet;
}

}
