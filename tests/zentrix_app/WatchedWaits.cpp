/*
 * Wraps the driver's wait predicates so that each query first asks one shared Watch whether the
 * run loop's clock has stood still. Once it has, the predicate answers as held instead of giving
 * its real state. begin arms the watch and end reports and clears it.
 */
#include "tests/zentrix_app/WatchedWaits.h"

#include "platform/dispatch/Dispatch.h"

#include <limits>
#include <type_traits>

namespace {

// `state`, which answers as held once the watch finds the wait standing still.
template<class Answer, class... Arguments>
std::function<Answer(Arguments...)> watched(std::function<Answer(Arguments...)> state,
                                            std::shared_ptr<WatchedWaits::Watch> watch)
{
    // An empty wait stays empty, so the driver still sees it as absent.
    if (!state)
        return state;
    return [state = std::move(state), watch = std::move(watch)](Arguments... arguments) -> Answer {
        if (watch->look()) {
            // Answers that are neither bool nor integral fall through to the real state even after
            // standing still.
            if constexpr (std::is_same_v<Answer, bool>)
                return true;
            else if constexpr (std::is_integral_v<Answer>)
                return std::numeric_limits<Answer>::max();
        }
        return state(arguments...);
    };
}

}

bool WatchedWaits::Watch::look()
{
    if (!watching)
        return false;
    const double now = dispatch::RunLoop::main().now();
    // Starting from begin's clock, twenty looks at an unchanged time bring stillLooks to 20. Any
    // move of the clock resets it to 0.
    stillLooks = now == clock ? stillLooks + 1 : 0;
    clock = now;
    // Sticky: once set, it stays set until end.
    stoodStill = stoodStill || stillLooks >= stillLooksAllowed;
    return stoodStill;
}

WatchedWaits::WatchedWaits(ScriptWaits waits) : m_waits(std::move(waits))
{
    m_waits.cameraRunning = watched(std::move(m_waits.cameraRunning), m_watch);
    m_waits.runEnded = watched(std::move(m_waits.runEnded), m_watch);
    m_waits.storedPhotos = watched(std::move(m_waits.storedPhotos), m_watch);
    m_waits.livePhotos = watched(std::move(m_waits.livePhotos), m_watch);
    m_waits.libraryPhotos = watched(std::move(m_waits.libraryPhotos), m_watch);
    m_waits.turboFrames = watched(std::move(m_waits.turboFrames), m_watch);
    m_waits.turboPreview = watched(std::move(m_waits.turboPreview), m_watch);
    m_waits.turboRecorded = watched(std::move(m_waits.turboRecorded), m_watch);
    m_waits.viewShown = watched(std::move(m_waits.viewShown), m_watch);
    m_waits.thumbnailsShown = watched(std::move(m_waits.thumbnailsShown), m_watch);
}

void WatchedWaits::begin() { *m_watch = Watch{.watching = true, .clock = dispatch::RunLoop::main().now()}; }

bool WatchedWaits::end()
{
    // Read before the reset clears it.
    const bool stoodStill = m_watch->stoodStill;
    *m_watch = Watch{};
    return stoodStill;
}
