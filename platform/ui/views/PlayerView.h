#pragma once
#include "platform/ui/views/View.h"

#include "platform/av/media/playback/PlayerLayer.h"

#include <memory>

namespace ui {

// A view that shows a player's picture through the media layer's player layer, which always covers the view's
// bounds; what is drawn is the frame the player is at when the view is drawn.
class PlayerView : public View {
public:
    explicit PlayerView(const Rect& frame = {});

    const std::shared_ptr<av::PlayerLayer>& playerLayer() const { return m_playerLayer; }
    std::shared_ptr<av::Player> player() const { return m_playerLayer->player(); }
    void setPlayer(std::shared_ptr<av::Player> player) { m_playerLayer->setPlayer(std::move(player)); }
    void setVideoGravity(av::PlayerLayer::VideoGravity gravity);

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;

private:
    std::shared_ptr<av::PlayerLayer> m_playerLayer;
};

}
