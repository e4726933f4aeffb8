#pragma once
#include <atomic>

#include "platform/foundation/Geometry.h"

class MVPlayer;

// The filtered player's part in filter thumbnails: the current frame, unfiltered and covering the thumbnail
// size, becomes the filter catalogue's thumbnail source. Held by the player it reads the frames of.
class PlayerPreviewThumb {
public:
    explicit PlayerPreviewThumb(MVPlayer& player) : m_player(player) {}

    // Renders the last frame through the clear filter alone; the bundle's placeholder when nothing plays.
    void request();
    // On the processing queue, after each frame of the clear filter: a requested frame is taken on the main queue.
    void frameProcessed();
    Size thumbSize() const { return m_thumbSize; }
    void setThumbSize(Size size) { m_thumbSize = size; }

private:
    void gotClearFrame();

    MVPlayer& m_player;
    std::atomic<bool> m_requested = false;   // set on the main thread, taken on the processing queue
    Size m_thumbSize{100, 100};
};
