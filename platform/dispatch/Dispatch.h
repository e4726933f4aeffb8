#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// Queues, the main run loop and its clock, timers, semaphores and groups, in the shape the platform's
// dispatch library gives them.
//
// Time: every timer and every delayed dispatch reads the main run loop's clock. The application runs on the
// real clock; tests switch the run loop to a manual clock and call `advance(seconds)`, which fires what falls
// due in time order, so no test sleeps to wait for a timer.
//
// Threads: the main queue is the run loop of the main thread (the thread that called `RunLoop::main()`
// first, or `bindToCurrentThread()`). Each serial queue runs its blocks, one at a time and in order, on one
// dedicated thread of its own (the GPU pipeline relies on this: its context is current on that thread).
// Global queues are thread pools by priority.
namespace dispatch {

using Block = std::function<void()>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;   // seconds, monotonic
};

class RunLoop {
public:
    static RunLoop& main();

    // Makes the calling thread the main thread.
    void bindToCurrentThread();
    bool isCurrent() const;

    // The clock the run loop's timers read. Manual: time moves only through advance().
    void useManualClock(double start = 0);
    void useRealClock();
    bool usesManualClock() const;
    double now() const;

    // Thread-safe: queues a block to run on the main thread in order.
    void post(Block block);
    // Thread-safe: how many blocks have been posted so far, and how many of them have been taken to run. They are
    // taken in order, so every block posted before the n-th posted has been taken once n have.
    uint64_t postedCount() const;
    uint64_t takenCount() const;

    // Runs, on the calling (main) thread: blocks posted so far, then every timer due at now(); repeats until
    // nothing is ready. Returns the number of blocks and timers run.
    int drain();

    // Manual clock only: moves time forward by `seconds`, firing each due timer at its own time, in order,
    // with the posted blocks drained between them.
    void advance(double seconds);

    // Drains until `done()` holds (running nothing when it already does), waiting for work posted from other
    // threads for at most `realTimeout` seconds of real time (never advances a manual clock; < 0 waits for
    // ever). `done()` is re-checked every few milliseconds, so it may read a flag another thread sets without
    // posting. Returns done(). The default limit only guards against a hang: it is as long as the test runs give a
    // script's wait (ten minutes), so that a wait on a loaded machine or under a sanitizer never fails on time alone.
    bool runUntil(const std::function<bool()>& done, double realTimeout = 600.0);

    // As runUntil, for states that also come on the run loop's clock: a manual clock moves `clockStep` seconds at
    // a time, and between steps the loop serves the main queue for up to `realSlice` seconds of real time while
    // other threads do their part, as time passes for a running application. Gives up past `realTimeout` seconds of
    // real time, however far the clock has moved. On the real clock it is runUntil.
    bool runClockUntil(const std::function<bool()>& done, double realTimeout, double clockStep = 0.05,
                       double realSlice = 0.05);

    // As runUntil, but runs posted blocks only, never timers. Teardown on the main thread that joins worker
    // threads waits with it, so a worker blocked in a main-queue sync can still finish.
    bool runPostedUntil(const std::function<bool()>& done, double realTimeout = -1);

    // The application's loop: runs until stop(); a stop() made before run() ends the next run() after one
    // drain.
    void run();
    void stop();

    // Timers and delayed work (internal to this library's Timer and after(), exposed for them). A time that is not a
    // number is refused: logged, its block never runs, and the answer is 0, which cancel takes for none.
    uint64_t scheduleAt(double time, Block block);
    void cancel(uint64_t id);

private:
    RunLoop();
    bool runUntil(const std::function<bool()>& done, double realTimeout, bool withTimers);
    int drain(bool withTimers);
    int runPosted();
    double firingTime() const;   // for Timer: the scheduled time of the timer now firing
    struct State;
    std::unique_ptr<State> m_state;
    friend class Timer;
};

bool isMainThread();

enum class Priority { Background, Low, Default, High };

class Queue {
public:
    virtual ~Queue() = default;
    virtual const std::string& label() const = 0;
    virtual void async(Block block) = 0;
    // Runs the block on the queue and waits for it. Calling sync on the serial queue one is already on
    // deadlocks on the platform; here it is a logged error that runs the block at once (on a global queue it
    // is allowed and runs at once). A global queue that has shut down runs it on the calling thread.
    virtual void sync(Block block) = 0;
    // True when the calling thread is running a block of this queue.
    virtual bool isCurrent() const = 0;

    // Runs the block at once when already on this queue, else sync.
    void syncOrRunHere(Block block);
    // Runs the block at once when already on this queue, else async.
    void asyncOrRunHere(Block block);
    // After `seconds` on the main run loop's clock, the block is dispatched asynchronously to this queue.
    void after(double seconds, Block block);
    // At the main run loop's clock time `time` (at once when it has passed), the block is dispatched
    // asynchronously to this queue. Unlike after(), a clock that moves on meanwhile cannot push it later.
    void at(double time, Block block);

    // Dispatches asynchronously to this queue and may be kept after the queue is gone (a serial queue that
    // has shut down drops the block with a warning). after() and Group keep these rather than the queue.
    using Dispatcher = std::function<void(Block)>;
    virtual Dispatcher dispatcher();
};

Queue& mainQueue();

// `made` (new, owned by none), shared so that it is destroyed on the main thread whichever thread lets go of it last:
// at once there, else posted to the main queue. For what only the main thread may tear down (a screen, a part that
// holds views) where other threads hold it a while.
template<class T>
std::shared_ptr<T> destroyedOnMainThread(T* made)
{
    return std::shared_ptr<T>(made, [](T* object) {
        if (isMainThread())
            delete object;
        else
            RunLoop::main().post([object] { delete object; });
    });
}

Queue& globalQueue(Priority priority = Priority::Default);
// Main thread, as the application ends while everything it uses still exists: the global queues drop what has
// not started and wait for what runs (running the main queue's posted blocks meanwhile); later dispatches to
// them are dropped. The process's exit then has nothing left to run. A dropped block is let go at once, so what
// it would have told (its group, see whenDropped) is told before anything is awaited. With `timeoutSeconds`
// >= 0, gives up waiting past that much real time and returns false: blocks still run, and the process must
// end without destroying what they use (std::_Exit).
bool shutDownGlobalQueues(double timeoutSeconds = -1);
// Main thread: waits until no block sent to a global queue is still queued, running, or holding what it captured
// (serving the main queue's posted blocks meanwhile), for at most `timeoutSeconds` of real time (< 0: for ever);
// false past the limit. The queues go on taking work: a test ends a case so, as the application's quit ends its
// work, while the next case still has the queues.
bool waitUntilGlobalQueuesIdle(double timeoutSeconds = -1);

class SerialQueue;
// A serial queue that serves the process to its very end and is never destroyed (the GPU pipeline's, whose thread
// keeps the one GL context current): its work must end with the global queues' as the application ends, or it runs
// on into the exit, under the statics it uses (its libraries' too) as they are destroyed. shutDownQueues ends it.
void shutDownWithTheQueues(std::shared_ptr<SerialQueue> queue);
// Main thread, as the application ends while everything it uses still exists: the global queues end as
// shutDownGlobalQueues ends them, while the serial queues given to shutDownWithTheQueues still take the work their
// blocks give them; then each of those runs what it has been given and ends (SerialQueue::shutDown), in the order
// they were given, while what its blocks send to the global queues is dropped and their syncs run on the sender.
// With `timeoutSeconds` >= 0 gives up past that much real time in all, logs which queue still runs and returns
// false: the process must then end without destroying what that work uses (std::_Exit).
bool shutDownQueues(double timeoutSeconds = -1);

// Tests only: while one lives, each block sent to a global queue with async keeps its thread once it has run, what
// it captured still held, until the global queues' work is next waited for (waitUntilGlobalQueuesIdle,
// shutDownGlobalQueues), as a loaded machine may leave that thread unscheduled there for as long: whatever the block
// holds is then let go last, on its thread.
class HeldBlockEnds {
public:
    HeldBlockEnds();
    ~HeldBlockEnds();
    HeldBlockEnds(const HeldBlockEnds&) = delete;
    HeldBlockEnds& operator=(const HeldBlockEnds&) = delete;
};

// `block`, which when a queue that has shut down lets it go unrun (refused, or dropped with the blocks not yet
// started) runs `dropped` instead, on the thread letting it go: whoever waits for the block then hears that it
// will not run, instead of waiting for ever.
Block whenDropped(Block block, Block dropped);
// `block`, run on a thread started for it: for a dropped block whose work must still be done, where the thread
// letting it go (the main thread shutting the pools down) may hold what the work waits for.
Block onThreadOfItsOwn(Block block);

class SerialQueue : public Queue {
public:
    static std::shared_ptr<SerialQueue> create(std::string label);
    ~SerialQueue() override;

    const std::string& label() const override;
    void async(Block block) override;
    void sync(Block block) override;
    bool isCurrent() const override;
    Dispatcher dispatcher() override;

    // Ends the queue: it runs what it has been given, and what comes meanwhile, until it has nothing left; then it
    // refuses later blocks (async drops them with a warning, sync logs an error and runs nothing) and its thread
    // ends. On the main thread the main queue's posted blocks run meanwhile, and the queue ends only once it has stayed
    // idle while the main queue ran what had been posted to it by then: its blocks may wait for the main queue or hand
    // it work that gives the queue more (blocks that other threads post meanwhile hold nothing up). Waits at most
    // `timeoutSeconds` of real time (< 0: for ever); false past that, the queue left taking work. A block of the
    // queue's own cannot wait for its queue: false at once.
    bool shutDown(double timeoutSeconds = -1);

    // Queue-specific values: a key (any address) to an opaque pointer, as the platform's queue-specific keys.
    void setSpecific(const void* key, void* value);
    void* getSpecific(const void* key) const;
    // The value for `key` of the queue the calling thread is running, or nullptr.
    static void* getCurrentSpecific(const void* key);

    struct State;

private:
    explicit SerialQueue(std::string label);
    std::shared_ptr<State> m_state;
};

// A timer on the main run loop: fires its block on the main thread after its interval, once or repeating,
// until invalidated. The run loop keeps a scheduled timer alive until it is invalidated (or a one-shot has
// fired). A repeating timer keeps to its schedule: each firing is set from the time it was due, and firings
// missed while the main thread was busy are skipped, not bunched. Intervals below 0.1 ms count as 0.1 ms; one that
// is not a number makes a timer that is invalid from the start and never fires.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, std::function<void(Timer&)> block);
    ~Timer();

    void invalidate();
    bool isValid() const;
    double interval() const;
    void fire();   // runs the block now; a one-shot timer is then invalid

private:
    Timer(double interval, bool repeats, std::function<void(Timer&)> block);
    void scheduleLocked(double time);
    void fireScheduled();
    const double m_interval;
    const bool m_repeats;
    const std::function<void(Timer&)> m_block;
    mutable std::mutex m_mutex;   // guards the members below
    bool m_valid = true;
    uint64_t m_scheduledId = 0;   // the run loop's id of the pending firing, 0 when none
    double m_anchor = 0;          // firings fall at m_anchor + n * m_interval
    uint64_t m_firingIndex = 0;   // n of the pending firing
};

class Semaphore {
public:
    explicit Semaphore(long value = 0);
    ~Semaphore();
    void signal();
    // Waits until signalled; `timeoutSeconds` < 0 waits for ever. Returns false on time-out (real time).
    bool wait(double timeoutSeconds = -1);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

class Group {
public:
    Group();
    ~Group();
    void enter();
    void leave();   // a leave without its enter is a logged error and is ignored
    // Counts the block in until it has run, or until the queue drops it unrun (it has shut down): a wait on the
    // group then ends, and the waiter does without the block's work or does it itself.
    void async(Queue& queue, Block block);
    // Dispatches `block` to `queue` once every entered block has left (at once if none is in flight).
    void notify(Queue& queue, Block block);
    // Real-time wait; `timeoutSeconds` < 0 waits for ever. Returns false on time-out.
    bool wait(double timeoutSeconds = -1);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Runs `block` once for the life of the process, however many threads call at once.
void once(std::once_flag& flag, const Block& block);

}
