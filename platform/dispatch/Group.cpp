/*
 * Counts blocks in flight in a State that the dispatched blocks share, so the count outlives the
 * Group. enter raises the count; leave lowers it, and when it reaches zero it wakes the waiters
 * and dispatches the pending notifications.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <condition_variable>
#include <utility>
#include <vector>

namespace dispatch {

struct Group::State {
    std::mutex mutex;   // guards every member below
    std::condition_variable emptied;
    long inFlight = 0;
    std::vector<std::pair<Queue::Dispatcher, Block>> notifications;

    void leave()
    {
        std::vector<std::pair<Queue::Dispatcher, Block>> due;
        {
            std::lock_guard lock(mutex);
            if (inFlight == 0) {
                zlog::error("dispatch group left more often than entered");
                return;
            }
            if (--inFlight > 0)
                return;
            std::swap(due, notifications);
            emptied.notify_all();
        }
        // Dispatched after the lock is released, so a dispatcher that comes back into this group
        // cannot deadlock on its mutex.
        for (auto& [dispatch, block] : due)
            dispatch(std::move(block));
    }
};

Group::Group() : m_state(std::make_shared<State>()) {}

Group::~Group() = default;

void Group::enter()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->inFlight;
}

void Group::leave() { m_state->leave(); }

void Group::async(Queue& queue, Block block)
{
    enter();
    queue.async(whenDropped(
        [state = m_state, block = std::move(block)] {
            block();
            state->leave();
        },
        [state = m_state] { state->leave(); }));
}

void Group::notify(Queue& queue, Block block)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->inFlight > 0) {
            // The dispatcher is kept rather than the queue, so a serial queue that has shut down
            // drops the block.
            m_state->notifications.emplace_back(queue.dispatcher(), std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

bool Group::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_state->mutex);
    auto empty = [&] { return m_state->inFlight == 0; };
    if (timeoutSeconds < 0) {
        m_state->emptied.wait(lock, empty);
        return true;
    }
    return m_state->emptied.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), empty);
}

}
