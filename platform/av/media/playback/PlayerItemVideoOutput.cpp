/*
 * Decodes the frame on display at a time into a BGRA pixel buffer, and remembers the time of the
 * last frame copied. It tells a delegate, on the delegate's queue, when the frame on display
 * differs from that last copy. planNotification notifies at once if the frames differ. If they
 * match and the item plays forward, it schedules the notice m_advanceInterval before the next
 * frame starts. Each plan is numbered, so replanning voids earlier scheduled notices, and a
 * request is answered once until it is made again. m_mutex guards the decoder, scaler and last
 * copied time shared with the copying thread; m_delegateMutex guards the delegate and its queue.
 */
#include "platform/av/media/playback/PlayerItemVideoOutput.h"

#include "platform/av/media/playback/PlayerItem.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace av {

std::shared_ptr<PixelBuffer> decodeFrameAt(PlayerItem& item, const MediaTime& time,
                                           std::unique_ptr<VideoFrameDecoder>& decoder, FrameScaler& scaler,
                                           MediaTime* frameTime)
{
    if (item.status() != PlayerItem::Status::ReadyToPlay || item.videoStreamIndex() < 0)
        return nullptr;
    // The decoder opens on first use and stays with the caller, so later calls continue from where
    // it stands. A failed open is logged and tried again on the next call.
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
    // For example, with a duration of 10 s and a last frame at 9.96 s, a request at 10 s or later
    // asks for 9.96 s, because frameAt fails past the end.
    if (!times.empty() && at >= item.duration())
        at = times.back();
    auto found = decoder->frameAt(at, MediaTime::zero(), MediaTime::zero());
    if (!found)
        return nullptr;
    // The buffer takes the decoded frame's own size; no track transform is applied here.
    auto image = PixelBuffer::create(found->frame->width, found->frame->height, PixelFormat::BGRA32);
    if (!image || !scaler.scale(*found->frame, *image))
        return nullptr;
    // The frame time is written only when a buffer is returned.
    if (frameTime)
        *frameTime = found->time;
    return image;
}

void PlayerItemVideoOutput::setDelegate(std::weak_ptr<PlayerItemVideoOutputDelegate> delegate, dispatch::Queue& queue)
{
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
    // Reports go to this queue through the dispatcher taken from it.
    m_delegateQueue = queue.dispatcher();
}

void PlayerItemVideoOutput::requestNotificationOfMediaDataChangeWithAdvanceInterval(double advanceInterval)
{
    dispatch::mainQueue().asyncOrRunHere([weak = weak_from_this(), advanceInterval] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_notificationRequested = true;
        // A negative advance interval counts as zero.
        self->m_advanceInterval = std::max(advanceInterval, 0.0);
        self->planNotification();
    });
}

void PlayerItemVideoOutput::itemTimingChanged() { planNotification(); }

void PlayerItemVideoOutput::itemSequenceFlushed()
{
    // The flush is reported to the delegate whether or not a notification was requested.
    notifyDelegate(&PlayerItemVideoOutputDelegate::outputSequenceWasFlushed);
    planNotification();
}

void PlayerItemVideoOutput::planNotification()
{
    // The number grows even on an early return, so any notice still pending is voided.
    const uint64_t plan = ++m_plan;   // a plan made earlier no longer counts
    auto item = m_item.lock();
    if (!m_notificationRequested || !item)
        return;
    const auto& times = item->frameTimes();
    if (times.empty())
        return;
    const MediaTime now = item->currentTime();
    auto after = std::upper_bound(times.begin(), times.end(), now);
    // Before the first frame, the first frame counts as the one shown.
    const MediaTime shown = after == times.begin() ? times.front() : *(after - 1);
    auto fire = [weak = weak_from_this(), plan] {
        auto self = weak.lock();
        if (!self || self->m_plan != plan || !self->m_notificationRequested)
            return;
        self->m_notificationRequested = false;
        self->notifyDelegate(&PlayerItemVideoOutputDelegate::outputMediaDataWillChange);
    };
    bool copied;
    {
        std::lock_guard lock(m_mutex);
        // m_lastCopied is read under m_mutex because copyPixelBufferForItemTime sets it on another
        // thread.
        copied = m_lastCopied.isValid() && m_lastCopied == shown;
    }
    // If nothing has been copied yet, or a different frame is now on display, the delegate is told
    // at once.
    if (!copied) {
        fire();
        return;
    }
    const float rate = item->playbackRate();
    if (rate <= 0 || after == times.end())
        return;   // nothing new comes until the item moves
    // For example, with now at 2.00 s, the next frame at 2.04 s and an advance of 0.03 s, the
    // notice comes in 0.01 s at rate 1, or in 0.05 s at rate 0.5.
    const double due = (*after - now).seconds() / rate - m_advanceInterval;
    dispatch::mainQueue().after(std::max(due, 0.0), fire);
}

void PlayerItemVideoOutput::notifyDelegate(void (PlayerItemVideoOutputDelegate::*report)(PlayerItemVideoOutput&))
{
    std::lock_guard lock(m_delegateMutex);
    // With no delegate set, or one that is gone, the report is dropped.
    if (!m_delegateQueue || m_delegate.expired())
        return;
    // Both weak references are copied, so the report is skipped if the delegate or the output is
    // gone by the time it runs.
    m_delegateQueue([weak = weak_from_this(), delegate = m_delegate, report] {
        auto self = weak.lock();
        if (auto target = delegate.lock(); target && self)
            ((*target).*report)(*self);
    });
}

bool PlayerItemVideoOutput::hasNewPixelBufferForItemTime(const MediaTime& itemTime)
{
    auto item = m_item.lock();
    if (!item)
        return false;
    const auto& times = item->frameTimes();
    auto after = std::upper_bound(times.begin(), times.end(), itemTime);
    // There is no frame before the first one, so nothing is new.
    if (after == times.begin())
        return false;
    std::lock_guard lock(m_mutex);
    // The frame on display at itemTime is new unless it matches the last one copied; before any
    // copy, every frame is new.
    return !m_lastCopied.isValid() || *(after - 1) != m_lastCopied;
}

std::shared_ptr<PixelBuffer> PlayerItemVideoOutput::copyPixelBufferForItemTime(const MediaTime& itemTime,
                                                                               MediaTime* displayTime)
{
    auto item = m_item.lock();
    if (!item)
        return nullptr;
    // The lock is held through decoding, so one copy at a time uses m_decoder and m_scaler.
    std::lock_guard lock(m_mutex);
    MediaTime shown;
    auto image = decodeFrameAt(*item, itemTime, m_decoder, m_scaler, &shown);
    if (image) {
        // Only a successful copy updates the last copied time, so after a failure the same frame
        // still reads as new.
        m_lastCopied = shown;
        if (displayTime)
            *displayTime = shown;
    }
    return image;
}

}
