/*
 * Tells whether the current item can show pictures, places its picture in the layer's bounds by
 * gravity, and decodes the frame at the player's current time, reusing one decoder while the item
 * stays the same.
 */
#include "platform/av/media/playback/PlayerLayer.h"

#include "platform/av/media/playback/PlayerItemVideoOutput.h"

namespace av {

bool PlayerLayer::isReadyForDisplay() const
{
    auto item = m_player ? m_player->currentItem() : nullptr;
    return item && item->status() == PlayerItem::Status::ReadyToPlay && item->videoStreamIndex() >= 0;
}

Rect PlayerLayer::videoRect() const
{
    // Bounds sit at the origin, so the rectangle is in the layer's own coordinates whatever the
    // frame's position.
    Rect bounds{0, 0, m_frame.width(), m_frame.height()};
    if (!isReadyForDisplay())
        return {};
    Size size = m_player->currentItem()->presentationSize();
    switch (m_videoGravity) {
    case VideoGravity::ResizeAspect: return rectWithAspectRatioInsideRect(size, bounds);
    case VideoGravity::ResizeAspectFill: return rectWithAspectRatioFillingRect(size, bounds);
    case VideoGravity::Resize: break;
    }
    return bounds;
}

std::shared_ptr<PixelBuffer> PlayerLayer::currentFrame()
{
    if (!isReadyForDisplay())
        return nullptr;
    auto item = m_player->currentItem();
    // Another item, or the first one, drops the old decoder, so decodeFrameAt never reads this
    // item with the previous item's decoder.
    if (item != m_decodedItem) {
        m_decoder.reset();
        m_decodedItem = item;
    }
    return decodeFrameAt(*item, m_player->currentTime(), m_decoder, m_scaler, nullptr);
}

}
