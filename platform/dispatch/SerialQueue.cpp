#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unordered_map>

namespace dispatch {

struct SerialQueue::State {
    explicit State(std::string label) : label(std::move(label)) {}

    const std::string label;
    std::mutex threadMutex;   // guards thread, which an end joins
    std::thread thread;

    mutable std::mutex mutex;                // guards every member below
    std::condition_variable workAvailable;   // told the thread: a block came, or the queue is to end
    std::condition_variable blockDone;       // told whoever waits for the queue to fall idle
    std::deque<Block> blocks;
    std::unordered_map<const void*, void*> specifics;
    bool running = false;   // the thread runs a block
    uint64_t blocksRun = 0;
    // For an end on the main thread: the queue was found idle having run `blocksRun` blocks, when the main queue had
    // been posted `posted` blocks.
    struct IdleMark {
        uint64_t blocksRun;
        uint64_t posted;
    };
    std::optional<IdleMark> idleSince;
    bool endWhenEmpty = false;   // let go by one of its own blocks: the thread closes the queue once it is empty
    bool closed = false;         // blocks are no longer taken, and the thread ends

    bool post(Block block)
    {
        std::lock_guard lock(mutex);
        if (closed)
            return false;
        blocks.push_back(std::move(block));
        workAvailable.notify_one();
        return true;
    }

    // Called with `mutex` held.
    bool idle() const { return blocks.empty() && !running; }

    void close()
    {
        closed = true;
        workAvailable.notify_one();
    }

    // For the main thread, which runs the main queue's posted blocks between calls: closes the queue once it has
    // stayed idle while the main queue took every block posted until it fell idle (those its blocks posted among
    // them, which may give it more work). Whether it is closed.
    bool closeOnceItsMainQueueWorkIsTaken()
    {
        std::lock_guard lock(mutex);
        if (closed || !idle())
            return closed;
        const RunLoop& main = RunLoop::main();
        if (!idleSince || idleSince->blocksRun != blocksRun)
            idleSince = IdleMark{blocksRun, main.postedCount()};
        if (main.takenCount() >= idleSince->posted)
            close();
        return closed;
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
        workAvailable.wait(lock, [&] { return !blocks.empty() || closed || endWhenEmpty; });
        if (blocks.empty()) {
            closed = true;
            return;
        }
        Block block = std::move(blocks.front());
        blocks.pop_front();
        running = true;
        lock.unlock();
        block();
        block = nullptr;   // its captures are released off the lock, too
        lock.lock();
        running = false;
        ++blocksRun;
        blockDone.notify_all();
    }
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
    if (isCurrent()) {
        // Released by one of its own blocks: the thread ends by itself once the queue is empty.
        {
            std::lock_guard lock(m_state->mutex);
            m_state->endWhenEmpty = true;
        }
        std::lock_guard lock(m_state->threadMutex);
        m_state->thread.detach();
        return;
    }
    shutDown();
}

bool SerialQueue::shutDown(double timeoutSeconds)
{
    if (isCurrent()) {
        zlog::error("queue ", m_state->label, " asked to end by its own block, which cannot wait for it");
        return false;
    }
    if (isMainThread()) {
        if (!RunLoop::main().runPostedUntil([state = m_state] { return state->closeOnceItsMainQueueWorkIsTaken(); },
                                            timeoutSeconds))
            return false;
    } else {
        std::unique_lock lock(m_state->mutex);
        auto idle = [this] { return m_state->closed || m_state->idle(); };
        if (timeoutSeconds < 0)
            m_state->blockDone.wait(lock, idle);
        else if (!m_state->blockDone.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), idle))
            return false;
        m_state->close();
    }
    std::lock_guard lock(m_state->threadMutex);
    if (m_state->thread.joinable())
        m_state->thread.join();
    return true;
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
