#include "platform/dispatch/Dispatch.h"

namespace dispatch {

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
