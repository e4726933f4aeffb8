/*
 * Makes the video and audio inputs of a movie writer and turns each appended frame or audio buffer
 * into an encoder call whose packets pass straight to the writer's writePacketLocked, all under
 * the writer's mutex. An input takes samples only after it has been added to a writer, the writer
 * has started writing and opened its encoders, and the session has a start time. The video encoder
 * pointer has a small lock of its own, so readiness questions never wait for a frame being encoded
 * under the writer's lock. A pull loop posts the caller's request block on its queue and posts it
 * again after each run, for as long as the input stays ready.
 */
#include "platform/av/media/asset/AssetWriterInput.h"

#include "platform/av/media/asset/AssetWriter.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

namespace av {

std::shared_ptr<AssetWriterInput> AssetWriterInput::createVideo(const VideoSettings& settings)
{
    auto input = std::shared_ptr<AssetWriterInput>(new AssetWriterInput(MediaType::Video));
    input->m_videoSettings = settings;
    return input;
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::createAudio(const std::optional<AudioSettings>& settings)
{
    auto input = std::shared_ptr<AssetWriterInput>(new AssetWriterInput(MediaType::Audio));
    input->m_audioSettings = settings;
    return input;
}

AssetWriterInput::AssetWriterInput(MediaType mediaType) : m_mediaType(mediaType) {}

bool AssetWriterInput::isConfigured() const
{
    // A video input counts as configured once its encoder exists; an audio input only once its
    // encoder reports itself configured, and the writer's header waits for that.
    return m_videoEncoder || (m_audioEncoder && m_audioEncoder->isConfigured());
}

bool AssetWriterInput::isReadyForMoreMediaData() const
{
    auto writer = m_writer.lock();
    // Not under the writer's lock, which a frame being encoded may hold.
    if (!writer || writer->m_status != AssetWriter::Status::Writing || writer->m_finishing || m_finished)
        return false;
    std::lock_guard lock(m_videoEncoderPointer);
    // An input with no video encoder (audio) is ready whenever the writer is writing; a video
    // input is not ready while its encoder is full.
    return !(m_videoEncoder && m_videoEncoder->isFull());
}

bool AssetWriterInput::isCodingPictures() const
{
    // Not under the writer's lock, like the question above.
    std::lock_guard lock(m_videoEncoderPointer);
    return m_videoEncoder && !m_videoEncoder->isIdle();
}

std::shared_ptr<const PictureCoders> AssetWriterInput::pictureCoders() const
{
    std::lock_guard lock(m_videoEncoderPointer);
    return m_videoEncoder ? m_videoEncoder->pictureCoders() : nullptr;
}

void AssetWriterInput::setVideoEncoder(std::unique_ptr<VideoEncoder> encoder)
{
    std::lock_guard lock(m_videoEncoderPointer);
    m_videoEncoder = std::move(encoder);
}

void AssetWriterInput::closeEncoders()
{
    // The encoder is moved out under the pointer lock and destroyed after it is released, so
    // concurrent readiness queries see null rather than wait on the teardown.
    std::unique_ptr<VideoEncoder> closing;
    {
        std::lock_guard lock(m_videoEncoderPointer);
        closing = std::move(m_videoEncoder);
    }
    m_audioEncoder.reset();
    m_stream = nullptr;
}

bool AssetWriterInput::appendPixelBuffer(const PixelBuffer& buffer, const MediaTime& presentationTime)
{
    return appendVideo(presentationTime, [&](VideoEncoder& encoder, int64_t pts, const VideoEncoder::PacketSink& sink) {
        return encoder.encode(buffer, pts, sink);
    });
}

bool AssetWriterInput::appendVideo(const MediaTime& presentationTime, const EncodeFrame& encode)
{
    auto writer = m_writer.lock();
    if (!writer || m_mediaType != MediaType::Video)
        return false;
    // The writer's lock is held through the encode, because packets go from the encoder straight
    // into writePacketLocked.
    std::lock_guard lock(writer->m_mutex);
    if (!writer->acceptsSamplesLocked() || m_finished || !m_videoEncoder) {
        zlog::warning("media: a video frame was offered to an input that takes none now");
        return false;
    }
    MediaTime relative = presentationTime - writer->sessionStartLocked();
    if (!relative.isNumeric()) {
        zlog::warning("media: a video frame without a numeric time was refused");
        return false;
    }
    // Frames before the session start are not part of the movie.
    if (relative < MediaTime::zero())
        return true;
    // With the session started at 10 s and a 1/90000 time base, a frame at 10.5 s gets pts 45000.
    int64_t pts = ffmpeg::fromMediaTime(relative, m_videoEncoder->timeBase());
    // Timestamps must rise strictly: two frames that round to the same pts, or a frame sent out of
    // order, are refused.
    if (m_videoEncoder->hasFrames() && pts <= m_videoEncoder->lastPts()) {
        zlog::warning("media: video frame at ", presentationTime.description(), " is not after the previous one");
        return false;
    }
    if (m_videoEncoder->isFull()) {
        zlog::warning("media: a video frame was offered to an input that is not ready for it");
        return false;
    }
    auto encoded = encode(*m_videoEncoder, pts, [&](ffmpeg::PacketPtr packet) {
        return writer->writePacketLocked(*this, std::move(packet));
    });
    if (!encoded) {
        // A failed encode fails the whole writer, which removes its file or cuts it back to the
        // whole fragments.
        writer->failLocked(encoded.error());
        return false;
    }
    return true;
}

bool AssetWriterInput::appendSampleBuffer(const SampleBuffer& sample)
{
    // A real-time input may code several frames at once: it holds the sample's picture until it is coded.
    if (std::shared_ptr<const PixelBuffer> picture = sample.imageBuffer())
        return appendVideo(sample.presentationTime(),
                           [&](VideoEncoder& encoder, int64_t pts, const VideoEncoder::PacketSink& sink) {
                               return encoder.encode(picture, pts, sink);
                           });
    // Any sample carrying a picture takes the video path above, which refuses it on an audio
    // input, so reaching here means the sample has no picture.
    auto writer = m_writer.lock();
    if (!writer || m_mediaType != MediaType::Audio || !sample.audioBuffer())
        return false;
    std::lock_guard lock(writer->m_mutex);
    if (!writer->acceptsSamplesLocked() || m_finished || !m_audioEncoder) {
        zlog::warning("media: audio was offered to an input that takes none now");
        return false;
    }
    MediaTime relative = sample.presentationTime() - writer->sessionStartLocked();
    auto encoded = m_audioEncoder->encode(*sample.audioBuffer(), relative, [&](ffmpeg::PacketPtr packet) {
        return writer->writePacketLocked(*this, std::move(packet));
    });
    if (!encoded) {
        writer->failLocked(encoded.error());
        return false;
    }
    // The audio encoder may only learn its format from a buffer, so the header is tried again here
    // even when no packet was produced.
    if (auto header = writer->writeHeaderWhenReadyLocked(false); !header) {
        writer->failLocked(header.error());
        return false;
    }
    return true;
}

void AssetWriterInput::markAsFinished()
{
    auto writer = m_writer.lock();
    if (!writer)
        return;
    std::lock_guard lock(writer->m_mutex);
    m_finished = true;
    // Clearing the block ends the pull loop; the header check then lets a finished input that was
    // never configured be left out.
    m_requestBlock = nullptr;
    if (writer->m_status == AssetWriter::Status::Writing) {
        if (auto header = writer->writeHeaderWhenReadyLocked(false); !header)
            writer->failLocked(header.error());
    }
}

void AssetWriterInput::requestMediaDataWhenReady(dispatch::Queue& queue, std::function<void()> block)
{
    auto writer = m_writer.lock();
    if (!writer)
        return;
    bool writing;
    {
        std::lock_guard lock(writer->m_mutex);
        m_requestQueue = &queue;
        m_requestBlock = std::move(block);
        writing = writer->acceptsSamplesLocked();
    }
    // Before the session starts nothing is scheduled: startSessionAtSourceTime schedules every
    // input that holds a block.
    if (writing)
        scheduleRequest();
}

void AssetWriterInput::scheduleRequest()
{
    auto writer = m_writer.lock();
    if (!writer)
        return;
    dispatch::Queue* queue;
    {
        std::lock_guard lock(writer->m_mutex);
        queue = m_requestQueue;
    }
    if (!queue)
        return;
    // The task holds the input weakly and stops when it is gone, not ready, or has no block;
    // otherwise it runs the block and posts itself again.
    queue->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->isReadyForMoreMediaData())
            return;
        std::function<void()> block;
        {
            auto writer = self->m_writer.lock();
            if (!writer)
                return;
            std::lock_guard lock(writer->m_mutex);
            block = self->m_requestBlock;
        }
        if (!block)
            return;
        block();
        self->scheduleRequest();
    });
}

}
