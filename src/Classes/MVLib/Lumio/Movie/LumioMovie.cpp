/*
 * Runs a movie source in one of two modes once startProcessing has an asset. processAsset opens a
 * reader on the first video track, and on the first audio track only when an audio encoding target
 * exists. The movie then either reads itself in readUnbound, a loop on the global queue, or is
 * pulled by a bound writer through its ready callbacks. Both modes go through copyNextVideoFrame
 * and readNextAudioSampleFromOutput, which mark each track finished at its end. checkFinished ends
 * or fails the job once both tracks are finished, and failReading reports at most one error to the
 * delegate.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioMovie.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioAudioEncodingTarget.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieDelegate.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioReadAhead.h"

namespace {

// While paused or inactive, the loop of a movie read on its own looks again after this long.
constexpr double pausedPollInterval = 0.01;

const char* statusName(av::AssetReader::Status status)
{
    switch (status) {
    case av::AssetReader::Status::Unknown: return "unknown";
    case av::AssetReader::Status::Reading: return "reading";
    case av::AssetReader::Status::Completed: return "completed";
    case av::AssetReader::Status::Failed: return "failed";
    case av::AssetReader::Status::Cancelled: return "cancelled";
    }
    return "?";
}

}

LumioMovie::LumioMovie(std::filesystem::path url) : LumioPixelBufferSource(std::move(url)) {}

LumioMovie::LumioMovie(std::shared_ptr<av::Asset> asset) : LumioPixelBufferSource(std::move(asset))
{
    zlog::debug("CREATED");
}

LumioMovie::~LumioMovie() { zlog::debug("REMOVED"); }

void LumioMovie::enableSynchronizedEncodingUsingMovieWriter(std::shared_ptr<LumioMovieWriter> writer)
{
    m_synchronizedMovieWriter = std::move(writer);
    // The writer is told its input is not live, because this movie feeds it at the writer's own
    // pace once processAsset binds it.
    m_synchronizedMovieWriter->setEncodingLiveVideo(false);
}

void LumioMovie::startProcessing()
{
    // An asset given at construction is read at once; a URL is checked first and then loaded.
    if (asset()) {
        processAsset();
        return;
    }
    // Pacing starts from movie time zero at the current time on the run loop's clock.
    m_previousFrameTime = MediaTime::zero();
    m_previousActualFrameTime = dispatch::RunLoop::main().now();
    std::error_code error;
    // This overload of is_regular_file does not throw: a path that is missing, unreadable or not a
    // regular file is refused.
    if (!std::filesystem::is_regular_file(url(), error)) {
        failReading({"Error reading from file at URL: " + url().string() + " (not a movie file)"});
        return;
    }
    loadAssetForURL([this] { processAsset(); });
}

void LumioMovie::processAsset()
{
    std::shared_ptr<av::Asset> movie = asset();
    Result<std::shared_ptr<av::AssetReader>> reader = av::AssetReader::create(movie);
    if (!reader.ok()) {
        failReading({"Error reading from file at URL: " + url().string() + ": " + reader.error().message});
        return;
    }
    m_reader = *reader;
    // Only the first video track is read, and a movie without video fails here.
    std::vector<std::shared_ptr<av::AssetTrack>> videoTracks = movie->tracksWithMediaType(av::MediaType::Video);
    if (videoTracks.empty()) {
        failReading({"Error reading from file at URL: " + url().string() + ": no video track"});
        return;
    }
    m_currentReaderVideoTrackOutput = av::AssetReaderTrackOutput::createVideo(videoTracks.front());
    m_reader->addOutput(m_currentReaderVideoTrackOutput);

    std::vector<std::shared_ptr<av::AssetTrack>> audioTracks = movie->tracksWithMediaType(av::MediaType::Audio);
    // Audio is read only when a target will take it. Otherwise the audio side counts as finished
    // from the start, so checkFinished waits for video alone.
    if (!audioTracks.empty() && m_audioEncodingTarget) {
        m_audioEncodingIsFinished = false;
        // A track that reports no positive sample rate is read at 44100 Hz.
        const double sampleRate = audioTracks.front()->sampleRate() > 0 ? audioTracks.front()->sampleRate() : 44100;
        m_currentReaderAudioTrackOutput =
            av::AssetReaderTrackOutput::createAudio(audioTracks.front(), double(float(sampleRate)));
        m_reader->addOutput(m_currentReaderAudioTrackOutput);
    } else {
        m_audioEncodingIsFinished = true;
    }
    // Reset on each processing, so a movie that is read again starts unfinished.
    m_videoEncodingIsFinished = false;

    if (!m_reader->startReading()) {
        failReading({"Error reading from file at URL: " + url().string() + ": " + m_reader->error().message});
        return;
    }
    // Bound mode: the read-ahead takes both outputs, and the writer's callbacks hold weak
    // pointers, so a movie that has been destroyed is not called.
    if (m_synchronizedMovieWriter) {
        m_readAhead =
            std::make_unique<LumioReadAhead>(m_currentReaderVideoTrackOutput, m_currentReaderAudioTrackOutput);
        std::weak_ptr<LumioMovie> weak = std::static_pointer_cast<LumioMovie>(shared_from_this());
        m_synchronizedMovieWriter->setVideoInputReadyCallback([weak] {
            if (auto self = weak.lock())
                self->readNextVideoFrameFromCurrentOutput();
        });
        m_synchronizedMovieWriter->setAudioInputReadyCallback([weak] {
            if (auto self = weak.lock())
                self->readNextAudioSampleFromCurrentOutput();
        });
        m_synchronizedMovieWriter->enableSynchronizationCallbacks();
        return;
    }
    readUnbound();
}

// Reading holds off while the movie is paused or the application is inactive.
bool LumioMovie::canRead() const { return !m_paused && LumioOpenGLESContext::applicationIsActive(); }

void LumioMovie::readUnbound()
{
    // This strong pointer, captured in each scheduled block, keeps the movie alive until the loop
    // resumes.
    auto self = std::static_pointer_cast<LumioMovie>(shared_from_this());
    dispatch::Queue& queue = dispatch::globalQueue();
    // Each pass hands on at most one frame and one audio buffer, so the audio keeps step with the
    // video.
    while (m_reader->status() == av::AssetReader::Status::Reading) {
        if (!canRead()) {
            // Paused or inactive: the loop polls again later instead of blocking the queue.
            queue.after(pausedPollInterval, [self] { self->readUnbound(); });
            return;
        }
        if (std::shared_ptr<av::SampleBuffer> frame = copyNextVideoFrame()) {
            // Example: the last frame was at movie time 1.00 s and was shown at 50.00 on the
            // clock. A frame at 1.04 s is due at 50.04. If decoding ran until 50.10, the frame
            // goes out at once. The stored time becomes max(due, now) = 50.10, so the next frame
            // is due 0.04 s after that.
            if (m_playAtActualSpeed) {
                // The frame is due as long after the last one, on the run loop's clock, as it is in the movie.
                const double now = dispatch::RunLoop::main().now();
                const double due =
                    m_previousActualFrameTime + (frame->presentationTime() - m_previousFrameTime).seconds();
                m_previousFrameTime = frame->presentationTime();
                m_previousActualFrameTime = std::max(due, now);
                if (due > now) {
                    // The loop returns here. The scheduled block then draws the frame, reads its
                    // audio and re-enters the loop.
                    queue.at(due, [self, frame] {
                        self->processMovieFrameOnQueue(frame->imageBuffer(), frame->outputPresentationTime());
                        self->readNextAudioSampleFromOutput();
                        self->readUnbound();
                    });
                    return;
                }
            }
            processMovieFrameOnQueue(frame->imageBuffer(), frame->outputPresentationTime());
        }
        readNextAudioSampleFromOutput();
        // A failure during the audio read stops the loop without reporting an end.
        if (m_failed)
            return;
    }
    endUnbound();
}

void LumioMovie::endUnbound()
{
    if (m_failed)
        return;
    // Leaving the Reading state without Completed means the read failed or was cancelled. An empty
    // reader message is replaced with a generic one.
    if (m_reader->status() != av::AssetReader::Status::Completed) {
        const Error error = m_reader->error();
        failReading(error.message.empty() ? Error{"reading stopped before the end of the movie"} : error);
        return;
    }
    // Only a completed unbound read tells the delegate it finished.
    endProcessing();
    if (auto owner = delegate())
        owner->didCompletePlayingMovie(*this);
}

void LumioMovie::readNextVideoFrameFromCurrentOutput()
{
    // A writer's pull that arrives while paused or inactive is dropped.
    if (!canRead())
        return;
    if (std::shared_ptr<av::SampleBuffer> frame = copyNextVideoFrame())
        processMovieFrameOnQueue(frame->imageBuffer(), frame->outputPresentationTime());
}

std::shared_ptr<av::SampleBuffer> LumioMovie::copyNextVideoFrame()
{
    // Once the track has finished, or before a reader exists, no more frames are read.
    if (m_videoEncodingIsFinished || !m_reader)
        return nullptr;
    // Frames decoded ahead are delivered even when the reader has already reached the end.
    std::shared_ptr<av::SampleBuffer> frame = m_readAhead ? m_readAhead->nextVideo() : nullptr;
    if (frame)
        return frame;
    // With nothing decoded ahead, a reader that has completed, was cancelled or is unknown gives
    // null without marking the track finished. A bound movie ends processing here on completion,
    // while the unbound loop does so in endUnbound.
    if (m_reader->status() != av::AssetReader::Status::Reading
        && m_reader->status() != av::AssetReader::Status::Failed) {
        if (m_synchronizedMovieWriter && m_reader->status() == av::AssetReader::Status::Completed)
            endProcessing();
        return nullptr;
    }
    // Unbound: the output is read directly, and a null sample while the reader is still reading
    // means the track is exhausted.
    if (!m_readAhead) {
        if (m_reader->status() != av::AssetReader::Status::Reading)
            return nullptr;
        frame = m_currentReaderVideoTrackOutput->copyNextSampleBuffer();
        if (frame)
            return frame;
    }
    // Reached when the read-ahead is empty and the reader is reading or failed, or when the direct
    // output is empty. The video track is done either way.
    zlog::info("V Status ", int(m_reader->status()), " NO buffer ", m_reader->error().message);
    m_videoEncodingIsFinished = true;
    checkFinished();
    if (m_synchronizedMovieWriter)
        m_synchronizedMovieWriter->stopWaiting();
    return nullptr;
}

void LumioMovie::readNextAudioSampleFromCurrentOutput()
{
    if (canRead())
        readNextAudioSampleFromOutput();
}

void LumioMovie::readNextAudioSampleFromOutput()
{
    if (m_audioEncodingIsFinished || !m_currentReaderAudioTrackOutput)
        return;
    // While the writer reports audio it has not written, a pull spends itself on one block of that
    // audio instead of reading more.
    if (m_synchronizedMovieWriter && m_synchronizedMovieWriter->hasNotWrittenAudio()) {
        m_synchronizedMovieWriter->consumeNotWrittenAudioBlock();
        return;
    }
    std::shared_ptr<av::SampleBuffer> buffer =
        m_readAhead ? m_readAhead->nextAudio() : m_currentReaderAudioTrackOutput->copyNextSampleBuffer();
    // The local copy keeps the target alive through the synchronous call, which captures by
    // reference.
    std::shared_ptr<LumioAudioEncodingTarget> target = m_audioEncodingTarget;
    if (!buffer)
        zlog::info("A Status ", int(m_reader->status()), " NO buffer ", m_reader->error().message);
    // A null buffer tells the writer the audio has ended, so it writes what it still holds.
    if (target)
        runSynchronouslyOnVideoProcessingQueue([&] { target->processAudioBuffer(buffer); });
    // The audio side is marked finished only after the target has received the null buffer.
    if (!buffer) {
        m_audioEncodingIsFinished = true;
        checkFinished();
    }
}

void LumioMovie::checkFinished()
{
    // Once the video is done, the writer is asked to redirect its video requests to audio, so
    // audio pulls keep coming.
    if (m_synchronizedMovieWriter && m_videoEncodingIsFinished)
        m_synchronizedMovieWriter->redirectVideoRequestsToAudio();
    // Nothing ends until both tracks are finished.
    if (!m_videoEncodingIsFinished || !m_audioEncodingIsFinished)
        return;
    const av::AssetReader::Status status = m_reader->status();
    // Completed: a bound movie ends here, and an unbound one ends in endUnbound.
    if (status == av::AssetReader::Status::Completed) {
        if (m_synchronizedMovieWriter)
            endProcessing();
        return;
    }
    // For a bound movie any other status is a failure. Unbound, only Failed is reported here, and
    // other statuses are left to endUnbound.
    if (status == av::AssetReader::Status::Failed || m_synchronizedMovieWriter) {
        const Error error = m_reader->error();
        failReading(error.message.empty() ? Error{std::string("reading ended with the reader ") + statusName(status)}
                                          : error);
    }
}

void LumioMovie::failReading(const Error& error)
{
    // The exchange lets only the first failure log and report, even when failures come from
    // several threads.
    if (m_failed.exchange(true))
        return;
    zlog::error("LumioMovie: ", error.message);
    // Nothing pulls any more, so no writer waits for frames that will not come.
    if (m_synchronizedMovieWriter) {
        m_synchronizedMovieWriter->disableVideoSynchronizationCallback();
        m_synchronizedMovieWriter->disableAudioSynchronizationCallback();
    }
    if (auto owner = delegate())
        owner->cancelConvert(*this, error);
}

void LumioMovie::processDummyFrame()
{
    // Without a loaded asset, one is made from the URL only to read its size.
    std::shared_ptr<av::Asset> movie = asset();
    if (!movie)
        movie = av::Asset::create(url());
    // The display size is used, so a quarter-turned track gives a frame with width and height
    // swapped.
    const Size size = dimentionsOfAsset(*movie, true);
    std::shared_ptr<av::PixelBuffer> white = clearPixelBufferWithSize(size);
    runSynchronouslyOnVideoProcessingQueue([&] { processMovieFrame(*white, MediaTime::make(0, 1)); });
}

void LumioMovie::endProcessing()
{
    sendEndProcessingToTargets();
    // Empty callbacks stop the writer from pulling any more from this movie.
    if (m_synchronizedMovieWriter) {
        m_synchronizedMovieWriter->setVideoInputReadyCallback([] {});
        m_synchronizedMovieWriter->setAudioInputReadyCallback([] {});
    }
}

Size LumioMovie::dimentionsOfAsset(av::Asset& asset, bool applyTransform)
{
    std::vector<std::shared_ptr<av::AssetTrack>> tracks = asset.tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return {1, 1};
    Size size = tracks.front()->naturalSize();
    const AffineTransform t = tracks.front()->preferredTransform();
    // Only the exact quarter-turn matrices swap the sides: a = d = 0 with b = 1, c = -1, or the
    // reverse. A 1920 x 1080 track then gives 1080 x 1920. A half turn or any scaling keeps the
    // natural size.
    const bool quarterTurn = t.a == 0 && t.d == 0 && ((t.b == 1 && t.c == -1) || (t.b == -1 && t.c == 1));
    if (applyTransform && quarterTurn)
        return {size.height, size.width};
    return size;
}

std::shared_ptr<av::PixelBuffer> LumioMovie::clearPixelBufferWithSize(Size size)
{
    // Each side is at least one pixel, so an empty size still yields a buffer.
    auto buffer =
        av::PixelBuffer::create(std::max(1, int(size.width)), std::max(1, int(size.height)), av::PixelFormat::BGRA32);
    ZASSERT(buffer != nullptr, "Invalid parameter not satisfying: status == kCVReturnSuccess && pxbuffer != NULL");
    // Opaque white in every channel.
    buffer->fill(255, 255, 255, 255);
    return buffer;
}

std::vector<av::MetadataItem> LumioMovie::getMetadata()
{
    // With no loaded asset, no metadata is returned.
    std::shared_ptr<av::Asset> movie = asset();
    if (!movie)
        return {};
    std::vector<av::MetadataItem> items = movie->commonMetadata();
    zlog::debug("commonMetadata ", items.size(), " items");
    return items;
}
