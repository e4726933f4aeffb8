#include "tools/zentrix/QuitWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

namespace quitwatchdogtests {

namespace {

using Time = std::chrono::steady_clock::time_point;
using namespace std::chrono_literals;

// The watch's clock, moved by the test alone.
class TestClock {
public:
    Time now() const { return m_now.load(); }
    void advance(std::chrono::steady_clock::duration by) { m_now = m_now.load() + by; }

private:
    std::atomic<Time> m_now{Time() + 1000s};
};

// How a quit begins, and the status it ends with when the watchdog cuts it short.
struct QuitCase {
    const char* name;
    std::function<void(quitwatchdog::Watch&, TestClock&)> begin;
    int status;

    friend void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }
};

constexpr int signalStatus = 128 + SIGTERM;

const QuitCase quitCases[] = {
    {"Signal", [](quitwatchdog::Watch& watch, TestClock&) { watch.noteSignal(); }, signalStatus},
    // The quit the main thread starts on noticing the signal, a while later, counts from the signal.
    {"SignalThenItsQuit",
     [](quitwatchdog::Watch& watch, TestClock& clock) {
         watch.noteSignal();
         clock.advance(1s);
         watch.noteQuit(signalStatus);
     },
     signalStatus},
    {"FailedScript", [](quitwatchdog::Watch& watch, TestClock&) { watch.noteQuit(1); }, 1},
    {"FinishedScript", [](quitwatchdog::Watch& watch, TestClock&) { watch.noteQuit(0); }, 0},
};

class QuitWatchdogTest : public testing::TestWithParam<QuitCase> {};

double seconds(std::chrono::steady_clock::duration time) { return std::chrono::duration<double>(time).count(); }

}

// The process's watchdog, on a clock of its own: once the quit begins it lets the process's allowance pass, less the
// end's reserve but no less than the quit's own work may take, and ends the process once, with the quit's status. The
// allowance counts from the quit's beginning however late the watching thread wakes (as on a loaded machine): it
// sleeps only what is left, and nothing once the allowance has passed.
TEST_P(QuitWatchdogTest, EndsAQuitHeldForGoodWithinTheAllowanceFromItsBeginningWithItsStatus)
{
    for (const auto wokenLate : {0s, 3s, 40s}) {
        SCOPED_TRACE("the watching thread wakes " + std::to_string(wokenLate.count()) + " s late");
        TestClock clock;
        std::vector<double> slept;
        std::vector<int> ended;
        const std::unique_ptr<quitwatchdog::Watch> made = quitwatchdog::makeProcessWatch(
            signalStatus,
            {.now = [&] { return clock.now(); },
             .sleep = [&](std::chrono::steady_clock::duration time) { slept.push_back(seconds(time)); },
             .end = [&](int status) { ended.push_back(status); }});
        quitwatchdog::Watch& watch = *made;
        const Time began = clock.now();
        GetParam().begin(watch, clock);
        clock.advance(wokenLate);
        const double passed = seconds(clock.now() - began);
        std::thread watching([&] { watch.watch(); });
        watching.join();

        EXPECT_EQ(watch.quitBegan(), began);
        EXPECT_EQ(ended, std::vector<int>{GetParam().status});
        if (passed >= quitwatchdog::allowanceSeconds) {
            EXPECT_EQ(slept, std::vector<double>{});
            continue;
        }
        ASSERT_EQ(slept.size(), 1u);
        // Ends at the quit's beginning plus its own allowance: within the quit's, and after the quit's work had its.
        const double endsAfter = passed + slept.front();
        EXPECT_NEAR(endsAfter, quitwatchdog::allowanceSeconds, 1e-6);
        EXPECT_LT(endsAfter, ui::Application::quitAllowance);
        EXPECT_GE(endsAfter, ui::Application::quitAllowance - ui::Application::quitEndReserve);
    }
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitWatchdogTest, testing::ValuesIn(quitCases),
                         [](const testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

}
