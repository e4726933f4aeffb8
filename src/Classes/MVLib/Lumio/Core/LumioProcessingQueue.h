#pragma once
#include <functional>
#include <optional>

// Work on the pipeline's serial processing queue, where the one GL context is current. A block issued from the
// queue itself runs at once on the calling thread, for both functions, so pipeline operations may call each other
// from inside a queued block without deadlock. An exception of a synchronous block reaches the caller.
void runSynchronouslyOnVideoProcessingQueue(const std::function<void()>& block);
void runAsynchronouslyOnVideoProcessingQueue(std::function<void()> block);

// What `read` gives when run on the processing queue (waiting for it): state the queue owns, read elsewhere. Once the
// process's end has ended the queue, nothing runs there (the refusal is logged) and the read gives an empty value.
template<typename Read>
auto readOnVideoProcessingQueue(Read&& read) -> decltype(read())
{
    std::optional<decltype(read())> value;
    runSynchronouslyOnVideoProcessingQueue([&] { value.emplace(read()); });
    if (!value)
        return {};
    return std::move(*value);
}

// Runs the block at once on the main thread, else on the main queue, waiting for it.
void runOnMainQueueWithoutDeadlocking(const std::function<void()>& block);

// Whether the calling thread is running a block of the processing queue.
bool isOnVideoProcessingQueue();
