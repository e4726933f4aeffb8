/*
 * Reads a movie's video track with an asset reader and pushes frames to the targets only when
 * asked. startProcessingFromTime stores the start time, then processAsset opens a reader from that
 * time and sends the first frame. Each readVideoFrameWithTime call decodes forward to the
 * requested time. When the track runs out or reading fails, showEndOfTrack marks the framer
 * finished and tells the targets that processing has ended. m_lastBuffer holds the most recent
 * frame so that updateFromLastSampleBuffer can send it again.
 */
#include "src/Classes/MVLib/Lumio/LumioVideoFramer.h"

#include "platform/av/media/Asset.h"
#include "platform/av/media/SampleBuffer.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/LumioInput.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"

namespace {

// Times are compared in whole milliseconds.
MediaTime inMilliseconds(const MediaTime& time)
{
    // The time is rescaled to a timescale of 1000 and rounded half away from zero, so 1001/30000 s
    // (33.37 ms) becomes 33. Two times that round to the same millisecond compare as equal.
    return time.convertScale(1000, MediaTime::Rounding::HalfAwayFromZero);
}

}

LumioVideoFramer::LumioVideoFramer(std::filesystem::path url)
    : LumioPixelBufferSource(std::move(url))
{
}

LumioVideoFramer::LumioVideoFramer(std::shared_ptr<av::Asset> asset)
    : LumioPixelBufferSource(std::move(asset))
{
}

void LumioVideoFramer::startProcessing()
{
    startProcessingFromTime(MediaTime::make(0, 1));
}

void LumioVideoFramer::startProcessingFromTime(const MediaTime& time)
{
    // The time is stored before anything else because processAsset reads it for the reader's time
    // range, and processAsset may run later, from the loader's callback.
    m_currentTime = time;
    // An empty URL means the framer was built from an asset, which is read directly.
    if (url().empty()) {
        processAsset();
        return;
    }
    // Every start from a file opens the movie anew.
    loadAssetForURL([this] { processAsset(); });
}

void LumioVideoFramer::processAsset()
{
    std::shared_ptr<av::Asset> movie = asset();
    Result<std::shared_ptr<av::AssetReader>> reader = av::AssetReader::create(movie);
    auto tracks = movie->tracksWithMediaType(av::MediaType::Video);
    // On either failure the method only logs and returns, and nothing is sent to the targets.
    if (!reader.ok() || tracks.empty()) {
        zlog::error("Error reading from file at URL: ", movie->path().string(), reader.ok() ? ": no video track" : ": " + reader.error().message);
        return;
    }
    m_reader = *reader;
    // The reader starts at the stored time and runs to the end of the movie.
    m_reader->setTimeRange({m_currentTime, MediaTime::positiveInfinity()});
    m_currentReaderVideoTrackOutput = av::AssetReaderTrackOutput::createVideo(tracks.front());
    m_reader->addOutput(m_currentReaderVideoTrackOutput);
    // The flag is cleared before reading, so a restart after the end counts as unfinished again.
    m_videoEncodingIsFinished = false;
    if (!m_reader->startReading()) {
        zlog::error("Error reading from file at URL: ", movie->path().string(), ": ", m_reader->error().message);
        return;
    }
    // The first frame is sent right away and kept for updateFromLastSampleBuffer. A track with no
    // frames ends at once.
    m_lastBuffer = m_currentReaderVideoTrackOutput->copyNextSampleBuffer();
    if (!m_lastBuffer) {
        showEndOfTrack();
        return;
    }
    processMovieFrameOnQueue(m_lastBuffer->imageBuffer(), m_lastBuffer->outputPresentationTime());
}

void LumioVideoFramer::readVideoFrameWithTime(const MediaTime& time)
{
    // Before processAsset has run, or once the reader has finished, the request does nothing.
    if (!m_reader || m_reader->status() != av::AssetReader::Status::Reading)
        return;
    const MediaTime requested = inMilliseconds(time);
    // The reader only moves forward, so a request earlier than the current frame is ignored. For
    // example, at 2.000 s a request for 1.5 s sends nothing, and going back needs
    // startProcessingFromTime.
    if (requested < inMilliseconds(m_currentTime))
        return;
    // Decodes forward to the first frame at or after the time; the frames passed are dropped unshown.
    std::shared_ptr<av::SampleBuffer> buffer;
    // Example: the current frame is at 0 ms, the next frames are at 33 ms and 67 ms, and the
    // request is for 50 ms. The 33 ms frame is skipped and the 67 ms frame is shown.
    do {
        buffer = m_currentReaderVideoTrackOutput->copyNextSampleBuffer();
    } while (buffer && inMilliseconds(buffer->outputPresentationTime()) < requested);
    m_lastBuffer = buffer;
    if (!buffer) {
        showEndOfTrack();
        return;
    }
    // The current time becomes the time of the frame actually shown, not the time requested.
    m_currentTime = buffer->outputPresentationTime();
    processMovieFrameOnQueue(buffer->imageBuffer(), m_currentTime);
}

void LumioVideoFramer::showEndOfTrack()
{
    // The reader's status tells a failure apart from a normal end, and both cases end processing.
    if (m_reader && m_reader->status() == av::AssetReader::Status::Failed)
        zlog::error("LumioVideoFramer: reading failed: ", m_reader->error().message);
    m_videoEncodingIsFinished = true;
    endProcessing();
}

void LumioVideoFramer::updateFromLastSampleBuffer()
{
    // Before the first frame has been read this does nothing.
    if (m_lastBuffer)
        processMovieFrameOnQueue(m_lastBuffer->imageBuffer(), m_lastBuffer->outputPresentationTime());
}

void LumioVideoFramer::endProcessing()
{
    sendEndProcessingToTargets();
}

void LumioVideoFramer::setOutputImageOrientation(int64_t orientation)
{
    m_outputImageOrientation = orientation;
    // The rotation is kept and sent to the targets at once.
    m_outputRotation = rotationForInterfaceOrientation(orientation);
    sendRotationToTargets(m_outputRotation);
}
