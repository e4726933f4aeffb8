/*
 * Turns a player's output into frames for the targets. processAsset builds a video output, a
 * player item and a player. It then schedules a repeating timer, 30 ticks a second, that polls the
 * output for a new pixel buffer at the item's current time. The timer holds only a weak reference
 * to the framer and stops itself once the framer is gone; the destructor and endProcessing also
 * stop it.
 */
#include "src/Classes/MVLib/Lumio/LumioVideoStreamFramer.h"

#include "platform/av/media/Asset.h"
#include "platform/av/media/Player.h"
#include "platform/av/media/PlayerItem.h"
#include "platform/av/media/PlayerItemVideoOutput.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"

LumioVideoStreamFramer::LumioVideoStreamFramer(std::filesystem::path url) : LumioPixelBufferSource(std::move(url)) {}

LumioVideoStreamFramer::LumioVideoStreamFramer(std::shared_ptr<av::Asset> asset)
    : LumioPixelBufferSource(std::move(asset))
{
}

LumioVideoStreamFramer::~LumioVideoStreamFramer()
{
    // Stopping the timer here keeps its block from firing after destruction.
    if (m_timer)
        m_timer->invalidate();
}

void LumioVideoStreamFramer::startProcessing() { startProcessingFromTime(MediaTime::make(0, 1)); }

void LumioVideoStreamFramer::startProcessingFromTime(const MediaTime& time)
{
    // The time is only stored; no seek happens here.
    m_currentTime = time;
    // The asset is made from the URL only once, and later starts reuse it.
    if (!asset())
        setAsset(av::Asset::create(url()));
    processAsset();
}

void LumioVideoStreamFramer::processAsset()
{
    // Each call replaces the output, the item and the player with new ones.
    m_playerItemVideoOutput = av::PlayerItemVideoOutput::create();
    m_playerItem = av::PlayerItem::create(asset());
    m_playerItem->addOutput(m_playerItemVideoOutput);
    m_player = av::Player::create(m_playerItem);
    m_videoEncodingIsFinished = false;
    // The status is checked right after creation; an item that is not ready to play ends
    // processing at once.
    if (m_playerItem->status() != av::PlayerItem::Status::ReadyToPlay) {
        zlog::error("LumioVideoStreamFramer: the movie cannot be played: ", m_playerItem->error().message);
        m_videoEncodingIsFinished = true;
        endProcessing();
        return;
    }
    // The media layer's video output reports no changes: the framer looks at every tick of the run loop's clock.
    std::weak_ptr<LumioOutput> weak = weak_from_this();
    // The previous timer is stopped so that a restart does not leave two timers polling.
    if (m_timer)
        m_timer->invalidate();
    m_timer = dispatch::Timer::scheduled(frameInterval, true, [weak](dispatch::Timer& timer) {
        // The weak pointer is kept as a LumioOutput and cast back. Once the framer is destroyed,
        // lock fails and the timer stops itself.
        if (auto self = std::static_pointer_cast<LumioVideoStreamFramer>(weak.lock()))
            self->readNextVideoFrameFromCurrentOutput();
        else
            timer.invalidate();
    });
    // The first read happens now instead of one interval later.
    readNextVideoFrameFromCurrentOutput();
}

void LumioVideoStreamFramer::readNextVideoFrameFromCurrentOutput()
{
    const MediaTime itemTime = m_playerItem->currentTime();
    // While the player is paused or the frame is unchanged, a tick does nothing.
    if (!m_playerItemVideoOutput->hasNewPixelBufferForItemTime(itemTime))
        return;
    std::shared_ptr<av::PixelBuffer> buffer = m_playerItemVideoOutput->copyPixelBufferForItemTime(itemTime);
    // A new buffer that was reported but cannot be copied is treated as the end of the movie.
    if (!buffer) {
        m_videoEncodingIsFinished = true;
        endProcessing();
        return;
    }
    m_lastBuffer = buffer;
    // The item time is kept so that updateFromLastSampleBuffer can resend the frame with the same
    // time stamp.
    m_lastBufferTime = itemTime;
    processMovieFrameOnQueue(buffer, itemTime);
}

void LumioVideoStreamFramer::updateFromLastSampleBuffer()
{
    if (m_lastBuffer)
        processMovieFrameOnQueue(m_lastBuffer, m_lastBufferTime);
}

void LumioVideoStreamFramer::endProcessing()
{
    if (m_timer)
        m_timer->invalidate();
    sendEndProcessingToTargets();
}

void LumioVideoStreamFramer::setOutputImageOrientation(int64_t orientation)
{
    m_outputImageOrientation = orientation;
    // The rotation is sent to the targets but not stored.
    sendRotationToTargets(rotationForInterfaceOrientation(orientation));
}
