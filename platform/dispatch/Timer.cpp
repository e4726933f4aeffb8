/*
 * A timer on the main run loop that fires on a fixed grid, anchor plus a whole number of
 * intervals, rather than counting from the end of each firing. scheduled sets the anchor and index
 * 1. Each firing runs the block unlocked, then, for a repeating timer, schedules the next grid
 * point after now. invalidate cancels the pending firing.
 */
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dispatch {

namespace {
constexpr double minimumInterval = 0.0001;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, std::function<void(Timer&)> block)
{
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    // Held while scheduling, so a firing the run loop starts at once waits until m_scheduledId is
    // stored.
    std::lock_guard lock(timer->m_mutex);
    timer->m_anchor = RunLoop::main().now();
    timer->m_firingIndex = 1;
    timer->scheduleLocked(timer->m_anchor + timer->m_interval);
    return timer;
}

Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> block)
    : m_interval(std::max(interval, minimumInterval)), m_repeats(repeats), m_block(std::move(block))
{
}

Timer::~Timer() = default;

void Timer::scheduleLocked(double time)
{
    // The run loop holds the timer until the firing is run or cancelled.
    m_scheduledId = RunLoop::main().scheduleAt(time, [self = shared_from_this()] { self->fireScheduled(); });
    // Refused (an interval that is not a number): the timer never fires, and says so.
    if (m_scheduledId == 0)
        m_valid = false;
}

void Timer::fireScheduled()
{
    double due = RunLoop::main().firingTime();
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid)
            return;
        m_scheduledId = 0;
        // The run loop moved the firing (a clock switch): keep the schedule from where it now falls.
        if (due != m_anchor + double(m_firingIndex) * m_interval) {
            m_anchor = due;
            m_firingIndex = 0;
        }
    }
    m_block(*this);
    std::lock_guard lock(m_mutex);
    if (!m_valid)
        return;
    if (!m_repeats) {
        m_valid = false;
        return;
    }
    double now = RunLoop::main().now();
    uint64_t next = m_firingIndex + 1;
    // Late firings are skipped, not run: with anchor 10, interval 2 and index 1, a block done at
    // now 17.5 finds 14 past, so next is floor(7.5/2)+1 = 4, firing at 18.
    if (m_anchor + double(next) * m_interval <= now)
        next = uint64_t(std::floor((now - m_anchor) / m_interval)) + 1;
    // Guards against floor rounding that leaves the chosen point at or before now.
    while (m_anchor + double(next) * m_interval <= now)
        ++next;
    m_firingIndex = next;
    scheduleLocked(m_anchor + double(next) * m_interval);
}

void Timer::invalidate()
{
    uint64_t pending;
    {
        std::lock_guard lock(m_mutex);
        m_valid = false;
        // Taken and cleared under the lock so only one caller cancels the pending firing; the
        // cancel itself runs unlocked.
        pending = std::exchange(m_scheduledId, 0);
    }
    if (pending)
        RunLoop::main().cancel(pending);
}

bool Timer::isValid() const
{
    std::lock_guard lock(m_mutex);
    return m_valid;
}

double Timer::interval() const { return m_interval; }

void Timer::fire()
{
    if (!isValid())
        return;
    m_block(*this);
    if (!m_repeats)
        invalidate();
}

}
