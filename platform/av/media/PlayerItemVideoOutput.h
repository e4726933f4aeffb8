#pragma once
#include "platform/av/media/FrameScaler.h"
#include "platform/av/media/PixelBuffer.h"
#include "platform/av/media/VideoFrameDecoder.h"
#include "platform/foundation/MediaTime.h"

#include <memory>
#include <mutex>

namespace av {

class PlayerItem;

// The decoded frames of a player item by item time, as BGRA pixel buffers, for drawing them elsewhere.
// A frame is new when it differs from the one last copied.
class PlayerItemVideoOutput {
public:
    static std::shared_ptr<PlayerItemVideoOutput> create()
    {
        return std::shared_ptr<PlayerItemVideoOutput>(new PlayerItemVideoOutput());
    }

    bool hasNewPixelBufferForItemTime(const MediaTime& itemTime);
    // The frame on display at `itemTime`; `displayTime` receives its own time. Null when there is none.
    std::shared_ptr<PixelBuffer> copyPixelBufferForItemTime(const MediaTime& itemTime,
                                                            MediaTime* displayTime = nullptr);

private:
    friend class PlayerItem;
    PlayerItemVideoOutput() = default;
    void attach(std::weak_ptr<PlayerItem> item) { m_item = std::move(item); }

    std::weak_ptr<PlayerItem> m_item;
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
