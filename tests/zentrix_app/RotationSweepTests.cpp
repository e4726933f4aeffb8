#include "tests/zentrix_app/ScreenChecks.h"
#include "tests/zentrix_app/SweepDevices.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/ui/events/EventInjector.h"

#include <gtest/gtest.h>

namespace rotationsweeptests {

namespace {

// A screen of the table on one device, opened while it is held upright or sideways.
struct Opening {
    std::string machine;
    std::string route;
    bool sideways;
};

void PrintTo(const Opening& opening, std::ostream* out)
{
    *out << opening.route << " on " << opening.machine << (opening.sideways ? " held sideways" : " held upright");
}

class RotationSweep : public WholeApplicationTest, public testing::WithParamInterface<Opening> {
protected:
    std::string machine() const override { return GetParam().machine; }

    // Everything that must hold of the screen after it opened or turned.
    void expectWhole(const screenroutes::ScreenRoute& route, const std::string& when)
    {
        std::vector<std::string> faults = screenchecks::fillsTheWindow();
        for (auto more :
             {screenchecks::controlsInside(), screenchecks::followsThePhone(held()),
              screenchecks::standAsHeld(route.turnedControls, held()),
              route.content.empty() ? std::vector<std::string>{} : screenchecks::contentDrawn(route.content)})
            faults.insert(faults.end(), more.begin(), more.end());
        if (!ui::EventInjector::findView(route.shown))
            faults.push_back("\"" + route.shown + "\" is no longer on the screen");
        else if (route.touchable && screenchecks::reachable({route.shown}).empty())
            faults.push_back("\"" + route.shown + "\" is no longer reached by a finger");
        EXPECT_TRUE(faults.empty()) << route.name << ", " << when << ":\n  " << testing::PrintToString(faults);
    }
};

std::vector<Opening> openings(const std::string& machine)
{
    std::vector<Opening> all;
    for (const screenroutes::ScreenRoute& route : screenroutes::routes())
        if (sweepdevices::offers(machine, route))
            for (bool sideways : {false, true})
                all.push_back({machine, route.name, sideways});
    return all;
}

std::string caseName(const testing::TestParamInfo<Opening>& info)
{
    return info.param.route + (info.param.sideways ? "_OpenedSideways" : "_OpenedUpright");
}

}

// Opened while held one way, the screen is whole; turned each way, it stays whole.
TEST_P(RotationSweep, EveryTurnLeavesTheScreenWhole)
{
    const screenroutes::ScreenRoute& route = screenroutes::route(GetParam().route);
    const bool sideways = GetParam().sideways;
    ASSERT_TRUE(launchFor(route, sideways));
    ASSERT_TRUE(reach(route));
    expectWhole(route, sideways ? "opened held sideways" : "opened held upright");
    const std::vector<std::string> turns = sideways
        ? std::vector<std::string>{"portrait", "landscape-right", "landscape-left"}
        : std::vector<std::string>{"landscape-left", "portrait", "landscape-right", "portrait"};
    for (const std::string& orientation : turns) {
        turn(orientation);
        expectWhole(route, "turned " + orientation);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RotationSweep, testing::ValuesIn(openings(sweepdevices::defaultPhone())), caseName);
// The other phones' and the tablet's walks run the same code as the default phone's: the optimised build walks
// them all, the sanitizer build the default phone's, which keeps its run within CI's time.
#ifndef __SANITIZE_ADDRESS__
INSTANTIATE_TEST_SUITE_P(SmallestPhone, RotationSweep, testing::ValuesIn(openings(sweepdevices::smallestPhone())),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Tablet, RotationSweep, testing::ValuesIn(openings(sweepdevices::tablet())), caseName);
#endif

}
