#pragma once
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/av/media/codec/VideoFrameDecoder.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/MediaTime.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace av {

class PlayerItem;
class PlayerItemVideoOutput;

// What a video output tells its delegate, on the delegate's queue.
class PlayerItemVideoOutputDelegate {
public:
    virtual ~PlayerItemVideoOutputDelegate() = default;
    // A frame the output has not handed out is due (or about to be, by the interval asked for).
    virtual void outputMediaDataWillChange(PlayerItemVideoOutput&) {}
    // The item jumped (a seek): frames from before it will not come.
    virtual void outputSequenceWasFlushed(PlayerItemVideoOutput&) {}
};

// The decoded frames of a player item by item time, as BGRA pixel buffers, for drawing them elsewhere.
// A frame is new when it differs from the one last copied.
class PlayerItemVideoOutput : public std::enable_shared_from_this<PlayerItemVideoOutput> {
public:
    static std::shared_ptr<PlayerItemVideoOutput> create()
    {
        return std::shared_ptr<PlayerItemVideoOutput>(new PlayerItemVideoOutput());
    }

    // The delegate is held weakly and called on `queue`.
    void setDelegate(std::weak_ptr<PlayerItemVideoOutputDelegate> delegate, dispatch::Queue& queue);
    // Asks once for outputMediaDataWillChange: as soon as the frame at the item's time is not the one last
    // copied, or, while the item plays, `advanceInterval` seconds before its next frame is due. Any thread.
    void requestNotificationOfMediaDataChangeWithAdvanceInterval(double advanceInterval);

    bool hasNewPixelBufferForItemTime(const MediaTime& itemTime);
    // The frame on display at `itemTime`; `displayTime` receives its own time. Null when there is none.
    std::shared_ptr<PixelBuffer> copyPixelBufferForItemTime(const MediaTime& itemTime,
                                                            MediaTime* displayTime = nullptr);

private:
    friend class PlayerItem;
    PlayerItemVideoOutput() = default;
    void attach(std::weak_ptr<PlayerItem> item) { m_item = std::move(item); }
    // Main thread, from the item: its time or rate changed, or it jumped.
    void itemTimingChanged();
    void itemSequenceFlushed();
    void planNotification();
    void notifyDelegate(void (PlayerItemVideoOutputDelegate::*report)(PlayerItemVideoOutput&));

    std::weak_ptr<PlayerItem> m_item;
    // Main thread: the notification asked for and the one planned for it.
    bool m_notificationRequested = false;
    double m_advanceInterval = 0;
    uint64_t m_plan = 0;
    std::mutex m_delegateMutex;   // guards the delegate and its queue, set from any thread
    std::weak_ptr<PlayerItemVideoOutputDelegate> m_delegate;
    dispatch::Queue::Dispatcher m_delegateQueue;
    std::mutex m_mutex;   // guards the decoding state
    std::unique_ptr<VideoFrameDecoder> m_decoder;
    FrameScaler m_scaler;
    MediaTime m_lastCopied = MediaTime::invalid();
};

// Decodes the frame of `item` on display at `time` into a BGRA buffer of the frame's size, keeping the decoder
// between calls (shared by the item's video output and the player layer).
std::shared_ptr<PixelBuffer> decodeFrameAt(PlayerItem& item, const MediaTime& time,
                                           std::unique_ptr<VideoFrameDecoder>& decoder, FrameScaler& scaler,
                                           MediaTime* frameTime);

}
