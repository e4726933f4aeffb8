#pragma once
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/VideoFrameDecoder.h"
#include "platform/av/media/playback/Player.h"
#include "platform/foundation/Geometry.h"

#include <memory>

namespace av {

// Shows a player's current frame in a rectangle (a headless layer: the picture is decoded when asked for).
class PlayerLayer {
public:
    enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

    static std::shared_ptr<PlayerLayer> create(std::shared_ptr<Player> player = nullptr)
    {
        auto layer = std::shared_ptr<PlayerLayer>(new PlayerLayer());
        layer->m_player = std::move(player);
        return layer;
    }

    const std::shared_ptr<Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<Player> player) { m_player = std::move(player); }
    VideoGravity videoGravity() const { return m_videoGravity; }
    void setVideoGravity(VideoGravity gravity) { m_videoGravity = gravity; }
    const Rect& frame() const { return m_frame; }
    void setFrame(const Rect& frame) { m_frame = frame; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // A player with a ready item that has pictures.
    bool isReadyForDisplay() const;
    // Where the picture lies within the layer's bounds.
    Rect videoRect() const;
    // The frame on display now (stored orientation), or null.
    std::shared_ptr<PixelBuffer> currentFrame();

private:
    PlayerLayer() = default;
    std::shared_ptr<Player> m_player;
    VideoGravity m_videoGravity = VideoGravity::ResizeAspect;
    Rect m_frame;
    bool m_hidden = false;
    std::shared_ptr<PlayerItem> m_decodedItem;   // the item m_decoder reads
    std::unique_ptr<VideoFrameDecoder> m_decoder;
    FrameScaler m_scaler;
};

}
