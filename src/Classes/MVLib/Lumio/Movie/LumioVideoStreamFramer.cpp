/*
 * Feeds the targets from a player item's video output. processAsset builds the item, the output
 * and the player, reads once at once, and then asks the output to report media-data changes, with
 * each report reading again. A read picks a point half a second before the end of the first loaded
 * range. When the output has a new pixel buffer there, the read wraps it in a sample and sends it
 * on. The item, the last sample and the finished flag are shared with the processing queue under
 * m_frameMutex.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioVideoStreamFramer.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/av/media/playback/Player.h"
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

LumioVideoStreamFramer::LumioVideoStreamFramer(std::filesystem::path url) : LumioPixelBufferSource(std::move(url)) {}

LumioVideoStreamFramer::LumioVideoStreamFramer(std::shared_ptr<av::Asset> asset)
    : LumioPixelBufferSource(std::move(asset))
{
}

void LumioVideoStreamFramer::startProcessing() { startProcessingFromTime(MediaTime::make(0, 1)); }

void LumioVideoStreamFramer::startProcessingFromTime(const MediaTime& time)
{
    m_currentTime = time;
    // A framer made from a path creates its asset on first start; later starts reuse it.
    if (!asset())
        setAsset(av::Asset::create(url()));
    processAsset();
}

void LumioVideoStreamFramer::processAsset()
{
    auto item = av::PlayerItem::create(asset());
    // An item that is not ready is only logged: the output and player are still built.
    if (item->status() != av::PlayerItem::Status::ReadyToPlay)
        zlog::error("LumioVideoStreamFramer: the movie cannot be played: ", item->error().message);
    m_playerItemVideoOutput = av::PlayerItemVideoOutput::create();
    item->addOutput(m_playerItemVideoOutput);
    m_player = av::Player::create(item);
    // shared_from_this requires the framer to be owned by a shared_ptr already. The output then
    // reports on the shared processing queue.
    m_playerItemVideoOutput->setDelegate(std::static_pointer_cast<LumioVideoStreamFramer>(shared_from_this()),
                                         LumioOpenGLESContext::sharedOpenGLESQueue());
    {
        std::lock_guard lock(m_frameMutex);
        m_playerItem = std::move(item);
        m_videoEncodingIsFinished = false;
    }
    // The first frame is read before the output may report (on the processing queue), so the two reads never
    // both find the frame new and push it twice.
    readNextVideoFrameFromCurrentOutput();
    m_playerItemVideoOutput->requestNotificationOfMediaDataChangeWithAdvanceInterval(mediaDataAdvanceInterval);
}

void LumioVideoStreamFramer::readNextVideoFrameFromCurrentOutput()
{
    if (m_playerItemVideoOutput)
        readNextVideoFrameFromOutput(*m_playerItemVideoOutput);
}

void LumioVideoStreamFramer::readNextVideoFrameFromOutput(av::PlayerItemVideoOutput& output)
{
    // The item's loaded ranges are fixed once it is ready, so they may be read from the processing queue.
    const std::shared_ptr<av::PlayerItem> item = playerItem();
    const std::vector<MediaTimeRange> loaded = item ? item->loadedTimeRanges() : std::vector<MediaTimeRange>{};
    // Nothing is loaded yet: no frame is read and no end is signalled.
    if (loaded.empty())
        return;
    // With the first loaded range starting at 0 and lasting 3 s, the read point is 2.5 s.
    const MediaTime readPoint = loaded.front().start + (loaded.front().duration - readPointBeforeEnd());
    // Nothing is sent until the output has a pixel buffer for that point that it counts as new.
    if (!output.hasNewPixelBufferForItemTime(readPoint))
        return;
    zlog::debug("(", loaded.front().start.seconds(), ", ", loaded.front().duration.seconds(), "), ",
                readPoint.seconds());
    std::shared_ptr<av::PixelBuffer> image = output.copyPixelBufferForItemTime(readPoint);
    // The output reported a new frame but gave none, so the stream is treated as ended and the
    // targets are told.
    if (!image) {
        {
            std::lock_guard lock(m_frameMutex);
            m_videoEncodingIsFinished = true;
        }
        endProcessing();
        return;
    }
    // The read point is not carried into the sample: both its times are the fixed frame time.
    auto sample = av::SampleBuffer::makeVideo(std::move(image), frameTime(), frameTime());
    {
        std::lock_guard lock(m_frameMutex);
        // Kept so updateFromLastSampleBuffer can send the same frame again.
        m_lastBuffer = sample;
    }
    processMovieFrameOnQueue(sample->imageBuffer(), sample->presentationTime());
}

void LumioVideoStreamFramer::outputMediaDataWillChange(av::PlayerItemVideoOutput& output)
{
    readNextVideoFrameFromOutput(output);
}

void LumioVideoStreamFramer::outputSequenceWasFlushed(av::PlayerItemVideoOutput&)
{
    zlog::info("outputSequenceWasFlushed");
}

void LumioVideoStreamFramer::updateFromLastSampleBuffer()
{
    std::shared_ptr<av::SampleBuffer> last;
    {
        std::lock_guard lock(m_frameMutex);
        last = m_lastBuffer;
    }
    if (last)
        processMovieFrameOnQueue(last->imageBuffer(), last->presentationTime());
}

std::shared_ptr<av::PlayerItem> LumioVideoStreamFramer::playerItem() const
{
    std::lock_guard lock(m_frameMutex);
    return m_playerItem;
}

bool LumioVideoStreamFramer::videoEncodingIsFinished() const
{
    std::lock_guard lock(m_frameMutex);
    return m_videoEncodingIsFinished;
}

void LumioVideoStreamFramer::endProcessing() { sendEndProcessingToTargets(); }

void LumioVideoStreamFramer::setOutputImageOrientation(int64_t orientation)
{
    m_outputImageOrientation = orientation;
    // The rotation is sent to the targets but not kept.
    sendRotationToTargets(rotationForInterfaceOrientation(orientation));
}
