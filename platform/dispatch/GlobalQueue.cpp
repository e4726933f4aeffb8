#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <pthread.h>
#include <thread>
#include <vector>

namespace dispatch {

namespace {

// A concurrent queue: a pool that starts threads as work arrives and no thread is free, up to a limit.
class GlobalQueue final : public Queue {
public:
    GlobalQueue(std::string label, size_t maxThreads) : m_label(std::move(label)), m_maxThreads(maxThreads) {}

    const std::string& label() const override { return m_label; }

    void async(Block block) override
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            zlog::warning("queue ", m_label, " has shut down; a block was dropped");
            return;
        }
        m_blocks.push_back(std::move(block));
        if (m_blocks.size() > m_idle && m_threads.size() < m_maxThreads) {
            m_threads.emplace_back([this] { work(); });
            ++m_running;
            pthread_setname_np(m_threads.back().native_handle(), m_label.substr(0, 15).c_str());
        } else {
            m_workAvailable.notify_one();
        }
    }

    void sync(Block block) override
    {
        if (isCurrent()) {
            block();
            return;
        }
        Semaphore done;
        async([&] {
            block();
            done.signal();
        });
        done.wait();
    }

    bool isCurrent() const override { return s_current == this; }

    // Drops the blocks not yet started and joins the threads.
    void shutDown()
    {
        std::deque<Block> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            std::swap(dropped, m_blocks);
            m_workAvailable.notify_all();
        }
        if (isMainThread()) {
            RunLoop::main().runPostedUntil([this] {
                std::lock_guard lock(m_mutex);
                return m_running == 0;
            });
        }
        for (auto& thread : m_threads) {
            if (!thread.joinable())
                continue;   // joined by an earlier shut-down
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }

private:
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
            lock.lock();
        }
        --m_running;
    }

    static thread_local const GlobalQueue* s_current;

    const std::string m_label;
    const size_t m_maxThreads;
    std::mutex m_mutex;   // guards every member below
    std::condition_variable m_workAvailable;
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
        std::atexit(shutDownGlobalQueues);
        return made;
    }();
    return queues;
}

}

Queue& globalQueue(Priority priority) { return *globalQueues()[size_t(priority)]; }

void shutDownGlobalQueues()
{
    for (auto* queue : globalQueues())
        queue->shutDown();
}

}
