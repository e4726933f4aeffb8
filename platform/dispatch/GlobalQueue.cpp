#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimeLeft.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <pthread.h>
#include <thread>
#include <vector>

namespace dispatch {

namespace {

// Blocks sent to any global queue and not yet over: queued, running, or still holding what they captured. A block
// that sends another counts it in before its own end, so the count never passes through nothing between the two.
std::atomic<long> unfinishedBlocks{0};

// The tests' hold on the ends of blocks (HeldBlockEnds). Never destroyed: a held thread may wait on it while the
// process exits.
struct EndHold {
    std::atomic<int> holders{0};   // HeldBlockEnds alive
    std::mutex mutex;              // guards the members below
    std::condition_variable released;
    uint64_t releases = 0;   // the times the queues' work was waited for
};

EndHold& endHold()
{
    static auto* hold = new EndHold;
    return *hold;
}

// A block sent while a HeldBlockEnds lives waits, once it has run, for the next wait for the queues' work.
void holdEndIfAsked(Block& block)
{
    EndHold& hold = endHold();
    if (hold.holders == 0)
        return;
    std::lock_guard lock(hold.mutex);
    block = [block = std::move(block), sentBefore = hold.releases + 1] {
        block();
        EndHold& hold = endHold();
        std::unique_lock lock(hold.mutex);
        hold.released.wait(lock, [&] { return hold.releases >= sentBefore; });
    };
}

void releaseHeldEnds()
{
    EndHold& hold = endHold();
    std::lock_guard lock(hold.mutex);
    ++hold.releases;
    hold.released.notify_all();
}

// A concurrent queue: a pool that starts threads as work arrives and no thread is free, up to a limit.
class GlobalQueue final : public Queue {
public:
    GlobalQueue(std::string label, size_t maxThreads) : m_label(std::move(label)), m_maxThreads(maxThreads) {}

    const std::string& label() const override { return m_label; }

    void async(Block block) override
    {
        holdEndIfAsked(block);
        if (!enqueue(block)) {
            zlog::warning("queue ", m_label, " has shut down; a block was dropped");
            block = nullptr;   // let go off the lock: what it tells on being dropped may dispatch again
        }
    }

    void sync(Block block) override
    {
        if (isCurrent()) {
            block();
            return;
        }
        // The caller waits for the block, so a queue that has shut down (or shuts down before the block starts)
        // leaves it to the caller's thread rather than dropping it.
        Semaphore done;
        bool dropped = false;   // written before done is signalled, read after
        Block waited = whenDropped(
            [&] {
                block();
                done.signal();
            },
            [&] {
                dropped = true;
                done.signal();
            });
        if (!enqueue(waited)) {
            block();
            return;
        }
        waited = nullptr;
        done.wait();
        if (dropped)
            block();
    }

    bool isCurrent() const override { return s_current == this; }

    // Drops the blocks not yet started and waits for the running ones, for at most `timeoutSeconds` of real
    // time (< 0: for ever); then joins the threads. False when blocks still run past the limit: their threads
    // are left as they are.
    bool shutDown(double timeoutSeconds)
    {
        std::deque<Block> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            std::swap(dropped, m_blocks);
            m_workAvailable.notify_all();
        }
        if (!dropped.empty())
            zlog::warning("queue ", m_label, " has shut down; ", dropped.size(),
                          " blocks not yet started were dropped");
        // Let go before waiting: a running block may wait for a group that a dropped block was counted in.
        const long droppedCount = long(dropped.size());
        dropped.clear();
        unfinishedBlocks -= droppedCount;
        auto ended = [this] {
            std::lock_guard lock(m_mutex);
            return m_running == 0;
        };
        if (isMainThread()) {
            if (!RunLoop::main().runPostedUntil(ended, timeoutSeconds))
                return false;
        } else if (timeoutSeconds >= 0) {
            std::unique_lock lock(m_mutex);
            if (!m_threadEnded.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                        [this] { return m_running == 0; }))
                return false;
        }
        for (auto& thread : m_threads) {
            if (!thread.joinable())
                continue;   // joined by an earlier shut-down
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
        return true;
    }

private:
    // Queues the block, starting a thread when none is free; false (the block left as it is) once shut down.
    bool enqueue(Block& block)
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return false;
        m_blocks.push_back(std::move(block));
        ++unfinishedBlocks;
        if (m_blocks.size() > m_idle && m_threads.size() < m_maxThreads) {
            m_threads.emplace_back([this] { work(); });
            ++m_running;
            pthread_setname_np(m_threads.back().native_handle(), m_label.substr(0, 15).c_str());
        } else {
            m_workAvailable.notify_one();
        }
        return true;
    }

    void work()
    {
        s_current = this;
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_workAvailable.wait(lock, [&] { return !m_blocks.empty() || m_stopping; });
            --m_idle;
            if (m_stopping)
                break;
            Block block = std::move(m_blocks.front());
            m_blocks.pop_front();
            lock.unlock();
            block();
            block = nullptr;   // its captures are released off the lock, too
            --unfinishedBlocks;
            lock.lock();
        }
        --m_running;
        m_threadEnded.notify_all();
    }

    static thread_local const GlobalQueue* s_current;

    const std::string m_label;
    const size_t m_maxThreads;
    std::mutex m_mutex;   // guards every member below
    std::condition_variable m_workAvailable;
    std::condition_variable m_threadEnded;
    std::deque<Block> m_blocks;
    std::vector<std::thread> m_threads;   // after m_stopping, read by shutDown alone
    size_t m_idle = 0;                    // threads waiting for work
    size_t m_running = 0;                 // threads not yet ended
    bool m_stopping = false;
};

thread_local const GlobalQueue* GlobalQueue::s_current = nullptr;

// Enough for blocks that wait on one another, as the platform's pools grow for them.
constexpr size_t maxThreadsPerPriority = 16;

std::array<GlobalQueue*, 4>& globalQueues()
{
    // Never destroyed, so that late dispatches are dropped rather than touching freed memory; the threads are
    // joined when the process exits.
    static std::array<GlobalQueue*, 4> queues = [] {
        std::array<GlobalQueue*, 4> made{
            new GlobalQueue("global.background", maxThreadsPerPriority),
            new GlobalQueue("global.low", maxThreadsPerPriority),
            new GlobalQueue("global.default", maxThreadsPerPriority),
            new GlobalQueue("global.high", maxThreadsPerPriority),
        };
        std::atexit([] { shutDownGlobalQueues(); });
        return made;
    }();
    return queues;
}

}

Queue& globalQueue(Priority priority) { return *globalQueues()[size_t(priority)]; }

bool shutDownGlobalQueues(double timeoutSeconds)
{
    releaseHeldEnds();
    const TimeLeft left(timeoutSeconds);
    bool ended = true;
    for (auto* queue : globalQueues())
        ended = queue->shutDown(left()) && ended;
    return ended;
}

bool waitUntilGlobalQueuesIdle(double timeoutSeconds)
{
    releaseHeldEnds();
    return RunLoop::main().runPostedUntil([] { return unfinishedBlocks == 0; }, timeoutSeconds);
}

HeldBlockEnds::HeldBlockEnds() { ++endHold().holders; }

HeldBlockEnds::~HeldBlockEnds() { --endHold().holders; }

}
