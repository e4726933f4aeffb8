#include "platform/dispatch/Dispatch.h"

#include <memory>
#include <thread>

namespace dispatch {

namespace {

// Shared by every copy of a block made by whenDropped: the last copy let go unrun tells that it was dropped.
struct DropWatch {
    explicit DropWatch(Block dropped) : dropped(std::move(dropped)) {}
    ~DropWatch()
    {
        if (!ran && dropped)
            dropped();
    }
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;

    Block dropped;
    bool ran = false;   // set by the thread running the block; read once every copy is gone
};

}

Block onThreadOfItsOwn(Block block)
{
    return [block = std::move(block)] { std::thread(block).detach(); };
}

Block whenDropped(Block block, Block dropped)
{
    return [watch = std::make_shared<DropWatch>(std::move(dropped)), block = std::move(block)] {
        watch->ran = true;
        block();
    };
}

void Queue::syncOrRunHere(Block block)
{
    if (isCurrent())
        block();
    else
        sync(std::move(block));
}

void Queue::asyncOrRunHere(Block block)
{
    if (isCurrent())
        block();
    else
        async(std::move(block));
}

void Queue::after(double seconds, Block block) { at(RunLoop::main().now() + seconds, std::move(block)); }

void Queue::at(double time, Block block)
{
    RunLoop::main().scheduleAt(
        time, [target = dispatcher(), block = std::move(block)]() mutable { target(std::move(block)); });
}

Queue::Dispatcher Queue::dispatcher()
{
    // The main and global queues live as long as the process.
    return [this](Block block) { async(std::move(block)); };
}

}
