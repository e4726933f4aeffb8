#include "platform/dispatch/Dispatch.h"

namespace dispatch {

namespace {

// The queue of the main run loop.
class MainQueue final : public Queue {
public:
    const std::string& label() const override { return m_label; }

    void async(Block block) override { RunLoop::main().post(std::move(block)); }

    void sync(Block block) override
    {
        if (isMainThread()) {
            block();
            return;
        }
        Semaphore done;
        RunLoop::main().post([&] {
            block();
            done.signal();
        });
        done.wait();
    }

    bool isCurrent() const override { return isMainThread(); }

private:
    const std::string m_label = "main-thread";
};

}

Queue& mainQueue()
{
    // Never destroyed: worker threads may dispatch to it until the very end of the process.
    static MainQueue* queue = new MainQueue;
    return *queue;
}

}
