#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <condition_variable>
#include <deque>
#include <pthread.h>
#include <thread>
#include <unordered_map>

namespace dispatch {

struct SerialQueue::State {
    explicit State(std::string label) : label(std::move(label)) {}

    const std::string label;
    std::thread thread;   // touched only by the owning SerialQueue's constructor and destructor

    mutable std::mutex mutex;   // guards every member below
    std::condition_variable workAvailable;
    std::deque<Block> blocks;
    std::unordered_map<const void*, void*> specifics;
    bool stopping = false;   // the queue is gone: the thread runs what is queued, then ends
    bool finished = false;   // the thread has ended: blocks are no longer taken

    bool post(Block block)
    {
        std::lock_guard lock(mutex);
        if (finished)
            return false;
        blocks.push_back(std::move(block));
        workAvailable.notify_one();
        return true;
    }

    void* specific(const void* key) const
    {
        std::lock_guard lock(mutex);
        auto found = specifics.find(key);
        return found == specifics.end() ? nullptr : found->second;
    }

    void work();
};

namespace {
thread_local SerialQueue::State* t_currentSerialQueue = nullptr;
}

void SerialQueue::State::work()
{
    t_currentSerialQueue = this;
    std::unique_lock lock(mutex);
    for (;;) {
        workAvailable.wait(lock, [&] { return !blocks.empty() || stopping; });
        if (blocks.empty())
            break;
        Block block = std::move(blocks.front());
        blocks.pop_front();
        lock.unlock();
        block();
        block = nullptr;   // its captures are released off the lock, too
        lock.lock();
    }
    finished = true;
}

std::shared_ptr<SerialQueue> SerialQueue::create(std::string label)
{
    return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(label)));
}

SerialQueue::SerialQueue(std::string label) : m_state(std::make_shared<State>(std::move(label)))
{
    m_state->thread = std::thread([state = m_state] { state->work(); });
    // Linux keeps 15 characters of a thread's name.
    pthread_setname_np(m_state->thread.native_handle(), m_state->label.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->workAvailable.notify_one();
    }
    if (isCurrent()) {
        // Released by one of its own blocks: the thread ends by itself once the queue is empty.
        m_state->thread.detach();
        return;
    }
    if (isMainThread()) {
        RunLoop::main().runPostedUntil([state = m_state] {
            std::lock_guard lock(state->mutex);
            return state->finished;
        });
    }
    m_state->thread.join();
}

const std::string& SerialQueue::label() const { return m_state->label; }

void SerialQueue::async(Block block)
{
    if (!m_state->post(std::move(block)))
        zlog::warning("queue ", m_state->label, " has shut down; a block was dropped");
}

void SerialQueue::sync(Block block)
{
    if (isCurrent()) {
        zlog::error("sync on queue ", m_state->label, " from its own thread; running the block at once");
        block();
        return;
    }
    Semaphore done;
    if (!m_state->post([&] {
            block();
            done.signal();
        })) {
        zlog::error("sync on queue ", m_state->label, " after it shut down; the block was not run");
        return;
    }
    done.wait();
}

bool SerialQueue::isCurrent() const { return t_currentSerialQueue == m_state.get(); }

Queue::Dispatcher SerialQueue::dispatcher()
{
    return [weakState = std::weak_ptr<State>(m_state)](Block block) {
        auto state = weakState.lock();
        if (!state || !state->post(std::move(block)))
            zlog::warning("a block for a queue that has shut down was dropped");
    };
}

void SerialQueue::setSpecific(const void* key, void* value)
{
    std::lock_guard lock(m_state->mutex);
    if (value)
        m_state->specifics[key] = value;
    else
        m_state->specifics.erase(key);
}

void* SerialQueue::getSpecific(const void* key) const { return m_state->specific(key); }

void* SerialQueue::getCurrentSpecific(const void* key)
{
    return t_currentSerialQueue ? t_currentSerialQueue->specific(key) : nullptr;
}

}
