#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimeLeft.h"
#include "platform/foundation/Log.h"

#include <mutex>
#include <vector>

namespace dispatch {

namespace {

struct EndingQueues {
    std::mutex mutex;   // guards queues
    std::vector<std::shared_ptr<SerialQueue>> queues;
};

EndingQueues& endingQueues()
{
    // Never destroyed: a queue may be given from any thread until the end.
    static auto* ending = new EndingQueues;
    return *ending;
}

}

void shutDownWithTheQueues(std::shared_ptr<SerialQueue> queue)
{
    EndingQueues& ending = endingQueues();
    std::lock_guard lock(ending.mutex);
    ending.queues.push_back(std::move(queue));
}

bool shutDownQueues(double timeoutSeconds)
{
    const TimeLeft left(timeoutSeconds);
    // The global queues' blocks may still give the serial queues work and wait for it, so those serve until the
    // global queues have ended; a serial queue's blocks that send to the global queues afterwards are refused there.
    if (!shutDownGlobalQueues(left())) {
        zlog::warning("blocks of the global queues still run past the limit of their end");
        return false;
    }
    std::vector<std::shared_ptr<SerialQueue>> queues;
    {
        EndingQueues& ending = endingQueues();
        std::lock_guard lock(ending.mutex);
        queues = ending.queues;
    }
    for (const std::shared_ptr<SerialQueue>& queue : queues) {
        if (!queue->shutDown(left())) {
            zlog::warning("queue ", queue->label(), " still runs a block past the limit of its end");
            return false;
        }
    }
    return true;
}

}
