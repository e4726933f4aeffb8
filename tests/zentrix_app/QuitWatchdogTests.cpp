#include "tools/zentrix/QuitWatchdog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

namespace quitwatchdogtests {

namespace {

// How a quit begins, and the status it ends with when the watchdog cuts it short.
struct QuitCase {
    const char* name;
    std::function<void(quitwatchdog::Watch&)> begin;
    int status;

    friend void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }
};

constexpr int signalStatus = 128 + SIGTERM;

const QuitCase quitCases[] = {
    {"Signal", [](quitwatchdog::Watch& watch) { watch.noteSignal(); }, signalStatus},
    {"SignalThenItsQuit",
     [](quitwatchdog::Watch& watch) {
         watch.noteSignal();
         watch.noteQuit(signalStatus);
     },
     signalStatus},
    {"FailedScript", [](quitwatchdog::Watch& watch) { watch.noteQuit(1); }, 1},
    {"FinishedScript", [](quitwatchdog::Watch& watch) { watch.noteQuit(0); }, 0},
};

class QuitWatchdogTest : public testing::TestWithParam<QuitCase> {};

}

// The watchdog, on a clock of its own: once the quit begins it lets the process's allowance pass, less the
// system's teardown but no less than the quit's own work may take, and ends the process once, with the quit's status.
TEST_P(QuitWatchdogTest, EndsAQuitHeldForGoodWithinTheAllowanceWithItsStatus)
{
    std::vector<double> slept;
    std::vector<int> ended;
    quitwatchdog::Watch watch(quitwatchdog::allowanceSeconds, signalStatus,
                              {.sleep = [&](std::chrono::duration<double> time) { slept.push_back(time.count()); },
                               .end = [&](int status) { ended.push_back(status); }});
    std::thread watching([&] { watch.watch(); });
    const auto before = std::chrono::steady_clock::now();
    GetParam().begin(watch);
    watching.join();
    ASSERT_EQ(slept.size(), 1u);
    EXPECT_LT(slept.front(), ui::Application::quitAllowance);
    EXPECT_GE(slept.front(), ui::Application::quitAllowance - ui::Application::quitEndReserve);
    EXPECT_EQ(ended, std::vector<int>{GetParam().status});
    EXPECT_GE(watch.quitBegan(), before);   // counted from the quit's beginning
    EXPECT_LE(watch.quitBegan(), std::chrono::steady_clock::now());
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitWatchdogTest, testing::ValuesIn(quitCases),
                         [](const testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

}
