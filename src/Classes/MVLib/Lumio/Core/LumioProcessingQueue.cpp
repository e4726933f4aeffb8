#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

#include <exception>

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"

bool isOnVideoProcessingQueue()
{
    LumioOpenGLESContext::sharedOpenGLESQueue();   // makes the queue and its key on first use
    return dispatch::SerialQueue::getCurrentSpecific(LumioOpenGLESContext::contextKey()) != nullptr;
}

void runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block)
{
    dispatch::SerialQueue& queue = LumioOpenGLESContext::sharedOpenGLESQueue();
    if (dispatch::SerialQueue::getCurrentSpecific(LumioOpenGLESContext::contextKey())) {
        block();
        return;
    }
    // An exception must not end the queue's thread: it goes back to the caller that waits for the block.
    std::exception_ptr failure;
    queue.sync([&] {
        try {
            block();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

void runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block)
{
    dispatch::SerialQueue& queue = LumioOpenGLESContext::sharedOpenGLESQueue();
    if (dispatch::SerialQueue::getCurrentSpecific(LumioOpenGLESContext::contextKey()))
        block();
    else
        queue.async(std::move(block));
}

void runOnMainQueueWithoutDeadlocking(const std::function<void()>& block)
{
    if (dispatch::isMainThread())
        block();
    else
        dispatch::mainQueue().sync(block);
}
