#pragma once
#include "platform/av/media/playback/PlayerItem.h"
#include "platform/foundation/MediaTime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace dispatch {
class Timer;
}

namespace av {

// Plays one item on the main run loop's clock: its time is the time at the last change of rate or position plus
// the clock's time since then times the rate, kept within the item. No sound is made; the volume is kept.
// At the item's end the player pauses and the item posts its end notification. Used on the main thread.
class Player : public std::enable_shared_from_this<Player> {
public:
    enum class ActionAtItemEnd { Advance = 0, Pause = 1, None = 2 };

    static std::shared_ptr<Player> create(std::shared_ptr<PlayerItem> item = nullptr);
    ~Player();

    const std::shared_ptr<PlayerItem>& currentItem() const { return m_item; }
    void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item);

    float rate() const { return m_rate; }
    void setRate(float rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }
    ActionAtItemEnd actionAtItemEnd() const { return m_actionAtItemEnd; }
    void setActionAtItemEnd(ActionAtItemEnd action) { m_actionAtItemEnd = action; }

    MediaTime currentTime() const;
    void seekToTime(const MediaTime& time, std::function<void(bool)> completion = {});
    void seekToTime(const MediaTime& time, const MediaTime& toleranceBefore, const MediaTime& toleranceAfter,
                    std::function<void(bool)> completion = {});

    float volume() const { return m_volume; }
    void setVolume(float volume) { m_volume = volume; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }

    // Calls `block` with the current time every `interval` of play, and whenever the time jumps or play starts
    // or stops, on the main queue. Removed by its token.
    uint64_t addPeriodicTimeObserver(const MediaTime& interval, std::function<void(const MediaTime&)> block);
    void removeTimeObserver(uint64_t token);

private:
    friend class PlayerItem;
    Player() = default;
    // Makes `time` the anchor from now on; replans the end and the periodic timers.
    void moveTo(const MediaTime& time);
    void reschedule();
    void reachedEnd();
    void notifyObservers();
    void callObserver(uint64_t token);

    std::shared_ptr<PlayerItem> m_item;
    float m_rate = 0;
    ActionAtItemEnd m_actionAtItemEnd = ActionAtItemEnd::Pause;
    float m_volume = 1;
    bool m_muted = false;
    MediaTime m_anchorTime = MediaTime::zero();   // item time at m_anchorClock
    double m_anchorClock = 0;                     // the run loop's clock, seconds
    std::shared_ptr<dispatch::Timer> m_endTimer;
    struct TimeObserver {
        MediaTime interval;
        std::function<void(const MediaTime&)> block;
        std::shared_ptr<dispatch::Timer> timer;
    };
    uint64_t m_nextObserverToken = 1;
    std::map<uint64_t, TimeObserver> m_timeObservers;
};

}
