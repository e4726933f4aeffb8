/*
 * Shows a player's video by giving the view's layer a contents provider that asks the player layer
 * for its current frame each time the contents are needed. The frame and bounds overrides keep the
 * player layer at the view's size, and the video gravity set on the player layer is copied into
 * the layer's contents gravity so both scale the picture the same way.
 */
#include "platform/ui/views/PlayerView.h"

#include "platform/av/media/codec/PixelBufferBitmap.h"

namespace ui {

namespace {

// Maps each video gravity to the contents gravity of the same name; the final return covers values
// outside the switch.
ContentsGravity contentsGravity(av::PlayerLayer::VideoGravity gravity)
{
    switch (gravity) {
    case av::PlayerLayer::VideoGravity::ResizeAspect: return ContentsGravity::ResizeAspect;
    case av::PlayerLayer::VideoGravity::ResizeAspectFill: return ContentsGravity::ResizeAspectFill;
    case av::PlayerLayer::VideoGravity::Resize: return ContentsGravity::Resize;
    }
    return ContentsGravity::Resize;
}

}

PlayerView::PlayerView(const Rect& frame) : View(frame), m_playerLayer(av::PlayerLayer::create())
{
    m_playerLayer->setFrame({0, 0, frame.width(), frame.height()});
    layer().setContentsGravity(contentsGravity(m_playerLayer->videoGravity()));
    std::weak_ptr<av::PlayerLayer> weak = m_playerLayer;
    // The provider holds the player layer weakly, so the view's layer does not keep it alive. A
    // destroyed or hidden player layer, or one with no frame yet, yields an empty image.
    layer().setContentsProvider([weak]() -> Image {
        auto playerLayer = weak.lock();
        if (!playerLayer || playerLayer->isHidden())
            return {};
        auto frame = playerLayer->currentFrame();
        return frame ? Image(av::opaqueBitmapFromBGRA(*frame)) : Image();
    });
}

void PlayerView::setVideoGravity(av::PlayerLayer::VideoGravity gravity)
{
    m_playerLayer->setVideoGravity(gravity);
    layer().setContentsGravity(contentsGravity(gravity));
}

void PlayerView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    m_playerLayer->setFrame({0, 0, frame.width(), frame.height()});
}

void PlayerView::setBounds(const Rect& bounds)
{
    View::setBounds(bounds);
    m_playerLayer->setFrame({0, 0, bounds.width(), bounds.height()});
}

}
