#pragma once
#include "tools/zentrix/ScriptWaits.h"

#include <cstdint>
#include <memory>
#include <string>

// The application's waits as a test hands them to the script driver, watched while a `waitfor` runs. On the run
// loop's manual clock nothing timed comes unless the wait moves the clock, so a wait that asks for its state again
// and again while the clock stands still waits for a state that will plainly never come: the watch ends it at once
// (its state answers as held) and says so, rather than let it run to its hang limit.
class WatchedWaits {
public:
    explicit WatchedWaits(ScriptWaits waits);

    // What the driver is handed.
    const ScriptWaits& waits() const { return m_waits; }
    // The watch runs from `begin` until `end`, which answers whether the wait stood still meanwhile.
    void begin();
    bool end();

    // How many times in a row a wait may find the clock where it was before it counts as standing still: a wait
    // that runs the clock moves it between any two looks at its state.
    static constexpr int stillLooksAllowed = 20;

    struct Watch {
        bool watching = false;
        bool stoodStill = false;
        double clock = 0;
        int stillLooks = 0;
        // A look at the state: whether the wait has stood still.
        bool look();
    };

private:
    std::shared_ptr<Watch> m_watch = std::make_shared<Watch>();
    ScriptWaits m_waits;
};
