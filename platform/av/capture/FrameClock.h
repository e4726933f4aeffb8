#pragma once
#include <functional>
#include <memory>

namespace dispatch {
class Timer;
}

namespace av {

// The beat of a camera's frames: calls its block every `interval` seconds until invalidated. On the real clock
// it beats on a thread of its own, as a sensor reads out whatever the main thread is doing, so a busy run loop
// costs no frames; on a manual clock (tests) it is a timer of the main run loop, which the test advances.
// A beat that comes late is not repeated: the block reads the clock and tells the frames it missed itself.
class FrameClock {
public:
    static std::unique_ptr<FrameClock> start(double interval, std::function<void()> block);
    // Stops the beats; a block already running finishes. May be called from within the block.
    ~FrameClock();
    void invalidate();

private:
    struct Beat;
    FrameClock() = default;
    std::shared_ptr<dispatch::Timer> m_timer;
    std::shared_ptr<Beat> m_beat;
};

}
