/*
 * Turns a player item's video into BGRA pixel buffers on demand. decodeFrameAt opens a decoder
 * lazily into a slot owned by the caller and converts the frame it finds through the caller's
 * scaler. The output keeps that slot, the scaler and the time of the last copied frame under one
 * mutex. hasNewPixelBufferForItemTime compares the item's frame timeline against that time to tell
 * whether a copy would give a different frame.
 */
#include "platform/av/media/PlayerItemVideoOutput.h"

#include "platform/av/media/PlayerItem.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace av {

std::shared_ptr<PixelBuffer> decodeFrameAt(PlayerItem& item, const MediaTime& time,
                                           std::unique_ptr<VideoFrameDecoder>& decoder, FrameScaler& scaler,
                                           MediaTime* frameTime)
{
    // An item that is not ready, or has no video stream, yields null without opening a decoder.
    if (item.status() != PlayerItem::Status::ReadyToPlay || item.videoStreamIndex() < 0)
        return nullptr;
    if (!decoder) {
        auto opened = VideoFrameDecoder::open(item.asset()->path(), item.videoStreamIndex());
        if (!opened) {
            zlog::warning("media: ", opened.error().message);
            return nullptr;
        }
        decoder = std::move(*opened);
    }
    // The last frame stays on display at the very end.
    MediaTime at = time;
    const auto& times = item.frameTimes();
    if (!times.empty() && at >= item.duration())
        at = times.back();
    auto found = decoder->frameAt(at, MediaTime::zero(), MediaTime::zero());
    if (!found)
        return nullptr;
    auto image = PixelBuffer::create(found->frame->width, found->frame->height, PixelFormat::BGRA32);
    if (!image || !scaler.scale(*found->frame, *image))
        return nullptr;
    if (frameTime)
        *frameTime = found->time;
    return image;
}

bool PlayerItemVideoOutput::hasNewPixelBufferForItemTime(const MediaTime& itemTime)
{
    auto item = m_item.lock();
    if (!item)
        return false;
    const auto& times = item->frameTimes();
    // upper_bound finds the first frame after itemTime, so the frame before it is the one on
    // display. With frames at 0, 0.033 and 0.067, a time of 0.05 selects 0.033; a time before the
    // first frame has none.
    auto after = std::upper_bound(times.begin(), times.end(), itemTime);
    if (after == times.begin())
        return false;
    std::lock_guard lock(m_mutex);
    // An invalid last-copied time means nothing has been copied yet, so any displayable frame
    // counts as new.
    return !m_lastCopied.isValid() || *(after - 1) != m_lastCopied;
}

std::shared_ptr<PixelBuffer> PlayerItemVideoOutput::copyPixelBufferForItemTime(const MediaTime& itemTime,
                                                                               MediaTime* displayTime)
{
    auto item = m_item.lock();
    if (!item)
        return nullptr;
    std::lock_guard lock(m_mutex);
    MediaTime shown;
    auto image = decodeFrameAt(*item, itemTime, m_decoder, m_scaler, &shown);
    if (image) {
        // m_lastCopied changes only when a buffer is produced, so after a failed decode the next
        // check still reports the frame as new.
        m_lastCopied = shown;
        if (displayTime)
            *displayTime = shown;
    }
    return image;
}

}
