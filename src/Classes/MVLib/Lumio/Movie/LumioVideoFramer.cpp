/*
 * Turns a movie into single frames on request. processAsset opens a reader on the first video
 * track from the current time and shows its first frame. readVideoFrameWithTime decodes forward
 * past a requested time. showEndOfTrack marks the run finished and tells the targets once the
 * track runs out. The reader, its output, the current time, the last buffer and the finished flag
 * change only under m_mutex, and frames go to processMovieFrameOnQueue after the lock is released.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoFramer.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

namespace {

// Times are compared in whole milliseconds.
MediaTime inMilliseconds(const MediaTime& time)
{
    // Rounding to a 1000 timescale makes times on different timescales comparable to the
    // millisecond: 1001/30000 s, about 33.37 ms, becomes 33/1000.
    return time.convertScale(1000, MediaTime::Rounding::HalfAwayFromZero);
}

}

LumioVideoFramer::LumioVideoFramer(std::filesystem::path url) : LumioPixelBufferSource(std::move(url)) {}

LumioVideoFramer::LumioVideoFramer(std::shared_ptr<av::Asset> asset) : LumioPixelBufferSource(std::move(asset)) {}

void LumioVideoFramer::startProcessing() { startProcessingFromTime(MediaTime::make(0, 1)); }

void LumioVideoFramer::startProcessingFromTime(const MediaTime& time)
{
    {
        std::lock_guard lock(m_mutex);
        m_currentTime = time;
    }
    // With no path, the asset already held is read without loading.
    if (url().empty()) {
        processAsset();
        return;
    }
    // Every start from a file opens the movie anew.
    loadAssetForURL([this] { processAsset(); });
}

MediaTime LumioVideoFramer::currentTime() const
{
    std::lock_guard lock(m_mutex);
    return m_currentTime;
}

bool LumioVideoFramer::videoEncodingIsFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_videoEncodingIsFinished;
}

void LumioVideoFramer::processAsset()
{
    std::shared_ptr<av::Asset> movie = asset();
    Result<std::shared_ptr<av::AssetReader>> reader = av::AssetReader::create(movie);
    auto tracks = movie->tracksWithMediaType(av::MediaType::Video);
    // A reader that cannot be made, or a movie without video, leaves any previous run in place and
    // shows nothing.
    if (!reader.ok() || tracks.empty()) {
        zlog::error("Error reading from file at URL: ", movie->path().string(),
                    reader.ok() ? ": no video track" : ": " + reader.error().message);
        return;
    }
    std::shared_ptr<av::SampleBuffer> first;
    {
        // A movie opened on the loading thread replaces the run the caller's thread reads from.
        std::lock_guard lock(m_mutex);
        m_reader = *reader;
        // The run starts at the current time, which is how startProcessingFromTime and seekToTime
        // take effect. The range is open at its end.
        m_reader->setTimeRange({m_currentTime, MediaTime::positiveInfinity()});
        m_currentReaderVideoTrackOutput = av::AssetReaderTrackOutput::createVideo(tracks.front());
        m_reader->addOutput(m_currentReaderVideoTrackOutput);
        m_videoEncodingIsFinished = false;
        // A reader that fails to start is still kept, so readVideoFrameWithTime finds it not
        // Reading and does nothing.
        if (!m_reader->startReading()) {
            zlog::error("Error reading from file at URL: ", movie->path().string(), ": ", m_reader->error().message);
            return;
        }
        m_lastBuffer = m_currentReaderVideoTrackOutput->copyNextSampleBuffer();
        first = m_lastBuffer;
    }
    // A track with no frame from the start time on ends the run at once.
    if (!first) {
        showEndOfTrack();
        return;
    }
    processMovieFrameOnQueue(first->imageBuffer(), first->outputPresentationTime());
}

void LumioVideoFramer::readVideoFrameWithTime(const MediaTime& time)
{
    std::shared_ptr<av::SampleBuffer> buffer;
    {
        std::lock_guard lock(m_mutex);
        if (!m_reader || m_reader->status() != av::AssetReader::Status::Reading)
            return;
        const MediaTime requested = inMilliseconds(time);
        // A request before the frame already shown answers nothing, since the reader only moves
        // forward.
        if (requested < inMilliseconds(m_currentTime))
            return;
        // Decodes forward to the first frame later than the time, so that a request for the frame shown moves on to
        // the next; the frames passed are dropped unshown.
        do {
            buffer = m_currentReaderVideoTrackOutput->copyNextSampleBuffer();
        } while (buffer && inMilliseconds(buffer->outputPresentationTime()) <= requested);
        m_lastBuffer = buffer;
        if (buffer)
            m_currentTime = buffer->outputPresentationTime();
    }
    // A null sample means the track ended or reading failed; showEndOfTrack logs the failure case.
    if (!buffer) {
        showEndOfTrack();
        return;
    }
    processMovieFrameOnQueue(buffer->imageBuffer(), buffer->outputPresentationTime());
}

void LumioVideoFramer::showEndOfTrack()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_reader && m_reader->status() == av::AssetReader::Status::Failed)
            zlog::error("LumioVideoFramer: reading failed: ", m_reader->error().message);
        // The flag is set before the targets hear of the end.
        m_videoEncodingIsFinished = true;
    }
    endProcessing();
}

void LumioVideoFramer::updateFromLastSampleBuffer()
{
    std::shared_ptr<av::SampleBuffer> last;
    {
        std::lock_guard lock(m_mutex);
        last = m_lastBuffer;
    }
    if (last)
        processMovieFrameOnQueue(last->imageBuffer(), last->outputPresentationTime());
}

void LumioVideoFramer::endProcessing() { sendEndProcessingToTargets(); }

void LumioVideoFramer::setOutputImageOrientation(int64_t orientation)
{
    m_outputImageOrientation = orientation;
    // The rotation is kept for outputRotation and sent to the targets at once.
    m_outputRotation = rotationForInterfaceOrientation(orientation);
    sendRotationToTargets(m_outputRotation);
}
