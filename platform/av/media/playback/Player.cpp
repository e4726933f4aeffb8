/*
 * Time is kept as an anchor, an item time paired with a run-loop clock reading, plus the clock
 * time since then times the rate. Every change of item, rate or position goes through moveTo.
 * moveTo re-anchors, has reschedule replace the end timer and the periodic observer timers, queues
 * one call to each observer, and tells the item's outputs. Timer and queued blocks hold only weak
 * references, so a player that is gone is not called. When the end timer fires, reachedEnd pauses
 * (unless the action is None), moves to the duration and has the item post its notification.
 */
#include "platform/av/media/playback/Player.h"

#include "platform/dispatch/Dispatch.h"

#include <cmath>

namespace av {

namespace {
// Elapsed clock seconds are turned into media time at microsecond resolution.
constexpr int32_t clockTimescale = 1000000;
}

std::shared_ptr<Player> Player::create(std::shared_ptr<PlayerItem> item)
{
    auto player = std::shared_ptr<Player>(new Player());
    player->m_anchorClock = dispatch::RunLoop::main().now();
    if (item)
        player->replaceCurrentItemWithPlayerItem(std::move(item));
    return player;
}

Player::~Player()
{
    if (m_endTimer)
        m_endTimer->invalidate();
    for (auto& [token, observer] : m_timeObservers) {
        if (observer.timer)
            observer.timer->invalidate();
    }
}

void Player::replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item)
{
    // The same item again changes nothing, so the anchor is not reset.
    if (item == m_item)
        return;
    if (m_item) {
        // The outgoing item keeps the time it reached and loses its link here, so its own
        // currentTime then reads that stored time.
        m_item->setStoredTime(currentTime());
        m_item->m_player.reset();
    }
    m_item = std::move(item);
    if (m_item)
        m_item->m_player = weak_from_this();
    moveTo(m_item ? m_item->m_time : MediaTime::zero());
}

MediaTime Player::currentTime() const
{
    if (!m_item)
        return MediaTime::zero();
    if (m_rate == 0)
        return m_anchorTime;
    // For example, an anchor of 10 s, rate 2 and 1.5 s elapsed give 13 s, which is then clamped to
    // the item. A negative rate runs back and stops at zero.
    double elapsed = dispatch::RunLoop::main().now() - m_anchorClock;
    return m_item->clamped(m_anchorTime + MediaTime::makeWithSeconds(elapsed * m_rate, clockTimescale));
}

void Player::setRate(float rate)
{
    if (rate == m_rate)
        return;
    // The time is taken under the old rate. Otherwise the time already elapsed would be multiplied
    // by the new rate.
    MediaTime now = currentTime();
    m_rate = rate;
    moveTo(now);
}

void Player::seekToTime(const MediaTime& time, std::function<void(bool)> completion)
{
    seekToTime(time, MediaTime::positiveInfinity(), MediaTime::positiveInfinity(), std::move(completion));
}

void Player::seekToTime(const MediaTime& time, const MediaTime& toleranceBefore, const MediaTime& toleranceAfter,
                        std::function<void(bool)> completion)
{
    if (m_item) {
        m_item->seekToTime(time, toleranceBefore, toleranceAfter, std::move(completion));
    } else if (completion) {
        // With no item, the seek reports false later on the main queue, never from inside this
        // call.
        dispatch::mainQueue().async([completion = std::move(completion)] { completion(false); });
    }
}

void Player::moveTo(const MediaTime& time)
{
    m_anchorTime = m_item ? m_item->clamped(time) : MediaTime::zero();
    m_anchorClock = dispatch::RunLoop::main().now();
    reschedule();
    notifyObservers();
    if (m_item)
        m_item->timingChanged();
}

void Player::reschedule()
{
    if (m_endTimer) {
        m_endTimer->invalidate();
        m_endTimer.reset();
    }
    bool playing = m_rate != 0 && m_item && m_item->status() == PlayerItem::Status::ReadyToPlay;
    // Under None, a player already at the end schedules nothing and stays clamped at the duration
    // with its rate kept. Under the other actions, a zero-length timer fires at once and
    // reachedEnd pauses.
    bool endAhead = m_item && m_item->duration().isNumeric()
        && (m_anchorTime < m_item->duration() || m_actionAtItemEnd != ActionAtItemEnd::None);
    if (playing && m_rate > 0 && endAhead) {
        // For example, a duration of 60 s, an anchor of 45 s and rate 1.5 leave 10 s of clock.
        // Play backwards never schedules an end.
        double remaining = (m_item->duration() - m_anchorTime).seconds() / m_rate;
        std::weak_ptr<Player> weak = weak_from_this();
        m_endTimer = dispatch::Timer::scheduled(std::max(remaining, 0.0), false, [weak](dispatch::Timer&) {
            if (auto self = weak.lock())
                self->reachedEnd();
        });
    }
    for (auto& [token, observer] : m_timeObservers) {
        if (observer.timer) {
            observer.timer->invalidate();
            observer.timer.reset();
        }
        // Observers with no positive numeric interval, or a player that is not playing, get only
        // the calls queued by notifyObservers.
        if (!playing || !observer.interval.isNumeric() || observer.interval <= MediaTime::zero())
            continue;
        std::weak_ptr<Player> weak = weak_from_this();
        uint64_t id = token;
        // The period is in clock time. For example, an interval of 0.5 s at rate -2 fires every
        // 0.25 s.
        double every = observer.interval.seconds() / std::fabs(m_rate);
        observer.timer = dispatch::Timer::scheduled(every, true, [weak, id](dispatch::Timer&) {
            if (auto self = weak.lock())
                self->callObserver(id);
        });
    }
}

void Player::reachedEnd()
{
    m_endTimer.reset();
    // The shared_ptr copy keeps the item alive through moveTo and the post, even if an observer of
    // the notification replaces it.
    auto item = m_item;
    if (!item)
        return;
    if (m_actionAtItemEnd != ActionAtItemEnd::None)
        m_rate = 0;
    moveTo(item->duration());
    item->postDidPlayToEnd();
}

void Player::notifyObservers()
{
    for (auto& [token, observer] : m_timeObservers) {
        // Only the token is queued. An observer removed before the block runs is then skipped by
        // callObserver's lookup.
        dispatch::mainQueue().async([weak = weak_from_this(), id = token] {
            if (auto self = weak.lock())
                self->callObserver(id);
        });
    }
}

void Player::callObserver(uint64_t token)
{
    auto found = m_timeObservers.find(token);
    if (found != m_timeObservers.end())
        found->second.block(currentTime());
}

uint64_t Player::addPeriodicTimeObserver(const MediaTime& interval, std::function<void(const MediaTime&)> block)
{
    // Tokens start at 1 and only grow, so none is reused within one player.
    uint64_t token = m_nextObserverToken++;
    m_timeObservers[token] = {interval, std::move(block), nullptr};
    // Every observer's timer is rebuilt, which restarts the periods of observers already added.
    // Adding an observer makes no immediate call.
    reschedule();
    return token;
}

void Player::removeTimeObserver(uint64_t token)
{
    auto found = m_timeObservers.find(token);
    if (found == m_timeObservers.end())
        return;
    if (found->second.timer)
        found->second.timer->invalidate();
    m_timeObservers.erase(found);
}

}
