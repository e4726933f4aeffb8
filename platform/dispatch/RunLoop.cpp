#include "platform/dispatch/Clocks.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

namespace dispatch {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// How often runUntil re-checks a condition that another thread may change without posting.
constexpr auto conditionPollInterval = std::chrono::milliseconds(2);

SteadyTime steadyTimeFromSeconds(double seconds)
{
    return SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(seconds)));
}

}

struct RunLoop::State {
    std::atomic<std::thread::id> mainThread;

    std::mutex mutex;                  // guards every member below but firingTimes
    std::condition_variable changed;   // signalled with `changes`
    uint64_t changes = 0;              // bumped by post, scheduleAt, a clock switch and stop, so waiters look again
    RealClock realClock;
    ManualClock manualClock;
    Clock* clock = &realClock;
    std::deque<Block> posted;
    uint64_t taken = 0;                                    // blocks taken from `posted` to run
    std::map<std::pair<double, uint64_t>, Block> timers;   // (due time, id): equal times fire in order made
    std::unordered_map<uint64_t, double> timerTimes;       // id to due time
    uint64_t nextTimerId = 1;
    bool stopRequested = false;

    std::vector<double> firingTimes;   // main thread only: due times of the timers firing, innermost last
    // Main thread only: the real time by which the innermost runUntil gives up; a drain for it stops there too,
    // so that work which keeps posting more cannot hold it past its deadline.
    SteadyTime drainDeadline = SteadyTime::max();
    bool pastDrainDeadline() const { return std::chrono::steady_clock::now() >= drainDeadline; }

    // Moves every timer by `shift` seconds: on a clock switch each stays as far ahead as it was.
    void shiftTimers(double shift)
    {
        std::map<std::pair<double, uint64_t>, Block> moved;
        for (auto& [key, block] : timers) {
            moved.emplace(std::pair{key.first + shift, key.second}, std::move(block));
            timerTimes[key.second] = key.first + shift;
        }
        timers = std::move(moved);
        ++changes;
        changed.notify_all();
    }

    // Waits, holding `lock`, until something is posted or changed, or `until`.
    void waitForWork(std::unique_lock<std::mutex>& lock, SteadyTime until, bool withTimers)
    {
        if (withTimers && clock == &realClock && !timers.empty())
            until = std::min(until, steadyTimeFromSeconds(timers.begin()->first.first));
        uint64_t seen = changes;
        changed.wait_until(lock, until, [&] { return !posted.empty() || changes != seen; });
    }
};

RunLoop& RunLoop::main()
{
    // Never destroyed: worker threads may post to it until the very end of the process.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

RunLoop::RunLoop() : m_state(std::make_unique<State>()) { m_state->mainThread = std::this_thread::get_id(); }

void RunLoop::bindToCurrentThread() { m_state->mainThread = std::this_thread::get_id(); }

bool RunLoop::isCurrent() const { return m_state->mainThread.load() == std::this_thread::get_id(); }

bool isMainThread() { return RunLoop::main().isCurrent(); }

void RunLoop::useManualClock(double start)
{
    std::lock_guard lock(m_state->mutex);
    double shift = start - m_state->clock->now();
    m_state->manualClock.set(start);
    m_state->clock = &m_state->manualClock;
    m_state->shiftTimers(shift);
}

void RunLoop::useRealClock()
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->clock == &m_state->realClock)
        return;
    double shift = m_state->realClock.now() - m_state->clock->now();
    m_state->clock = &m_state->realClock;
    m_state->shiftTimers(shift);
}

bool RunLoop::usesManualClock() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->clock == &m_state->manualClock;
}

double RunLoop::now() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->clock->now();
}

void RunLoop::post(Block block)
{
    std::lock_guard lock(m_state->mutex);
    m_state->posted.push_back(std::move(block));
    ++m_state->changes;
    m_state->changed.notify_all();
}

uint64_t RunLoop::scheduleAt(double time, Block block)
{
    // The timers are kept in time order, which a time that is not a number has no place in.
    if (std::isnan(time)) {
        zlog::error("RunLoop: a block scheduled at a time that is not a number is refused");
        return 0;
    }
    std::lock_guard lock(m_state->mutex);
    uint64_t id = m_state->nextTimerId++;
    m_state->timers.emplace(std::pair{time, id}, std::move(block));
    m_state->timerTimes.emplace(id, time);
    ++m_state->changes;
    m_state->changed.notify_all();
    return id;
}

void RunLoop::cancel(uint64_t id)
{
    Block cancelled;   // destroyed after unlocking: it may own the last reference to a timer
    std::lock_guard lock(m_state->mutex);
    auto found = m_state->timerTimes.find(id);
    if (found == m_state->timerTimes.end())
        return;
    auto timer = m_state->timers.find(std::pair{found->second, id});
    if (timer != m_state->timers.end()) {
        cancelled = std::move(timer->second);
        m_state->timers.erase(timer);
    }
    m_state->timerTimes.erase(found);
}

double RunLoop::firingTime() const
{
    if (m_state->firingTimes.empty())
        return now();
    return m_state->firingTimes.back();
}

uint64_t RunLoop::postedCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->taken + m_state->posted.size();
}

uint64_t RunLoop::takenCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->taken;
}

int RunLoop::runPosted()
{
    // One at a time, so that a block that runs the loop again (runUntil) keeps the order of the rest.
    int ran = 0;
    for (;;) {
        if (ran > 0 && m_state->pastDrainDeadline())
            return ran;
        Block block;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->posted.empty())
                return ran;
            block = std::move(m_state->posted.front());
            m_state->posted.pop_front();
            ++m_state->taken;
        }
        block();
        ++ran;
    }
}

int RunLoop::drain() { return drain(true); }

int RunLoop::drain(bool withTimers)
{
    ZASSERT(isCurrent(), "the main run loop runs on the main thread only");
    int ran = 0;
    for (;;) {
        int round = runPosted();
        while (withTimers && !m_state->pastDrainDeadline()) {
            Block block;
            double due;
            {
                std::lock_guard lock(m_state->mutex);
                if (m_state->timers.empty() || m_state->timers.begin()->first.first > m_state->clock->now())
                    break;
                auto first = m_state->timers.begin();
                due = first->first.first;
                block = std::move(first->second);
                m_state->timerTimes.erase(first->first.second);
                m_state->timers.erase(first);
            }
            m_state->firingTimes.push_back(due);
            block();
            m_state->firingTimes.pop_back();
            ++round;
        }
        if (round == 0)
            return ran;
        ran += round;
        if (m_state->pastDrainDeadline())
            return ran;
    }
}

void RunLoop::advance(double seconds)
{
    double target;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->clock != &m_state->manualClock) {
            zlog::error("RunLoop::advance needs the manual clock");
            return;
        }
        target = m_state->manualClock.now() + seconds;
    }
    drain(true);
    for (;;) {
        bool timerDueBeforeTarget;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->clock != &m_state->manualClock)
                return;
            timerDueBeforeTarget = !m_state->timers.empty() && m_state->timers.begin()->first.first <= target;
            double next = timerDueBeforeTarget ? m_state->timers.begin()->first.first : target;
            m_state->manualClock.set(std::max(m_state->manualClock.now(), next));
        }
        drain(true);
        if (!timerDueBeforeTarget)
            return;
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout)
{
    return runUntil(done, realTimeout, true);
}

bool RunLoop::runClockUntil(const std::function<bool()>& done, double realTimeout, double clockStep, double realSlice)
{
    if (!usesManualClock())
        return runUntil(done, realTimeout);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
    // Each answer of `done` counts once: a condition that answers only now and then (one polled at most so often)
    // may say yes within the slice and no when asked again straight after.
    if (done())
        return true;
    for (;;) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        advance(clockStep);
        if (runUntil(done, realSlice))
            return true;
    }
}

bool RunLoop::runPostedUntil(const std::function<bool()>& done, double realTimeout)
{
    return runUntil(done, realTimeout, false);
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeout, bool withTimers)
{
    auto deadline = realTimeout < 0 ? SteadyTime::max()
                                    : std::chrono::steady_clock::now()
            + std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(realTimeout));
    for (;;) {
        // Checked before draining, so that a wait that is already over runs nothing.
        if (done())
            return true;
        bool ran;
        {
            struct Restore {
                SteadyTime& deadline;
                SteadyTime outer;
                ~Restore() { deadline = outer; }
            } restore{m_state->drainDeadline, m_state->drainDeadline};
            m_state->drainDeadline = std::min(restore.outer, deadline);
            ran = drain(withTimers) > 0;
        }
        auto realNow = std::chrono::steady_clock::now();
        if (realNow >= deadline)
            return done();
        if (ran)
            continue;
        std::unique_lock lock(m_state->mutex);
        m_state->waitForWork(lock, std::min(deadline, realNow + conditionPollInterval), withTimers);
    }
}

void RunLoop::run()
{
    for (;;) {
        drain(true);
        std::unique_lock lock(m_state->mutex);
        if (m_state->stopRequested) {
            m_state->stopRequested = false;
            return;
        }
        m_state->waitForWork(lock, SteadyTime::max(), true);
    }
}

void RunLoop::stop()
{
    std::lock_guard lock(m_state->mutex);
    m_state->stopRequested = true;
    ++m_state->changes;
    m_state->changed.notify_all();
}

}
