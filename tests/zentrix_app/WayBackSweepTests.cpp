#include "tests/zentrix_app/ScreenChecks.h"
#include "tests/zentrix_app/SweepDevices.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/ui/events/EventInjector.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace waybacksweeptests {

namespace {

// A screen of the table on one device, closed by one of the ways it shows.
struct Closing {
    std::string machine;
    std::string route;
    size_t exit;
};

void PrintTo(const Closing& closing, std::ostream* out)
{
    *out << closing.route << " on " << closing.machine << " by its way out " << closing.exit;
}

// The controls that close the screen.
std::vector<std::string> closers(const screenroutes::ScreenRoute& route)
{
    std::vector<std::string> identifiers;
    for (const auto& exit : route.exits)
        if (std::string tapped = screenroutes::tappedIdentifier(exit.front().command); !tapped.empty())
            identifiers.push_back(tapped);
    return identifiers;
}

// The screen a route shows: the route itself, or the screen below when the route is a state of it.
const screenroutes::ScreenRoute* screenOf(const screenroutes::ScreenRoute* route)
{
    while (route && route->exits.empty())
        route = route->parent.empty() ? nullptr : &screenroutes::route(route->parent);
    return route;
}

class WayBackSweep : public WholeApplicationTest, public testing::WithParamInterface<Closing> {
protected:
    std::string machine() const override { return GetParam().machine; }

    // The screen now on top (the route's, or the capture screen's for none) takes touches and shows a way back.
    void expectUsable(const screenroutes::ScreenRoute* route, const std::string& when)
    {
        route = screenOf(route);
        if (!route) {
            EXPECT_TRUE(waitFor("camera")) << when << ": the capture screen is not usable";
            return;
        }
        EXPECT_TRUE(route->touchable ? !screenchecks::reachable({route->shown}).empty()
                                     : ui::EventInjector::findView(route->shown) != nullptr)
            << when << ": " << route->name << " shows \"" << route->shown << "\" but a finger does not reach it";
        const std::vector<std::string> ways = closers(*route);
        if (!ways.empty()) {
            EXPECT_FALSE(screenchecks::reachable(ways).empty())
                << when << ": " << route->name << " shows no way back: none of " << testing::PrintToString(ways)
                << " takes a touch";
        }
    }

    // On the route's screen only its own ways out show, not those of the screens it covers.
    void expectOwnWaysOnly(const screenroutes::ScreenRoute& route)
    {
        if (!route.covers)
            return;
        std::vector<std::string> covered;
        for (const screenroutes::ScreenRoute* below : screenroutes::path(route))
            if (below != &route)
                for (const std::string& identifier : closers(*below))
                    covered.push_back(identifier);
        const std::vector<std::string> own = closers(route);
        std::erase_if(covered, [&](const std::string& identifier) {
            return std::find(own.begin(), own.end(), identifier) != own.end();
        });
        EXPECT_EQ(screenchecks::reachable(covered), std::vector<std::string>{})
            << route.name << " shows the ways out of the screens below it";
    }

    // Closes each screen from the route's parent down to the capture screen by its first way out.
    void closeParents(const screenroutes::ScreenRoute& route)
    {
        for (const screenroutes::ScreenRoute* parent =
                 screenOf(route.parent.empty() ? nullptr : &screenroutes::route(route.parent));
             parent; parent = screenOf(parent->parent.empty() ? nullptr : &screenroutes::route(parent->parent))) {
            for (const screenroutes::Step& step : parent->exits.front())
                ASSERT_TRUE(act(step)) << "closing " << parent->name;
            expectUsable(parent->parent.empty() ? nullptr : &screenroutes::route(parent->parent),
                         "after closing " + parent->name);
        }
    }
};

std::vector<Closing> closings(const std::string& machine)
{
    std::vector<Closing> all;
    for (const screenroutes::ScreenRoute& route : screenroutes::routes())
        if (sweepdevices::offers(machine, route))
            for (size_t exit = 0; exit < route.exits.size(); ++exit)
                all.push_back({machine, route.name, exit});
    return all;
}

std::string caseName(const testing::TestParamInfo<Closing>& info)
{
    const screenroutes::ScreenRoute& route = screenroutes::route(info.param.route);
    std::string control = route.exits[info.param.exit].front().command;
    control = control.substr(control.find(' ') + 1);
    std::replace_if(
        control.begin(), control.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return route.name + "_By_" + control;
}

}

// Closed by each of its ways out, then its parents closed: every screen left on top takes touches and shows a
// way back, and the screen opens again usable.
TEST_P(WayBackSweep, EveryCloseLeavesAScreenThatTakesTouches)
{
    const screenroutes::ScreenRoute& route = screenroutes::route(GetParam().route);
    const std::vector<screenroutes::Step>& exit = route.exits[GetParam().exit];
    ASSERT_TRUE(launchFor(route));
    ASSERT_TRUE(reach(route));
    expectOwnWaysOnly(route);
    for (const screenroutes::Step& step : exit)
        ASSERT_TRUE(act(step)) << "closing " << route.name;
    const screenroutes::ScreenRoute* parent = route.parent.empty() ? nullptr : &screenroutes::route(route.parent);
    expectUsable(parent, "after closing " + route.name + " by " + exit.front().command);
    closeParents(route);

    // Opened again, it is as usable as the first time, and closes.
    if (shotFor(route) == screenroutes::Shot::TurboRecording) {
        ASSERT_TRUE(shoot(route));   // closing the preview let the recording go
    }
    ASSERT_TRUE(reach(route)) << route.name << " does not open again";
    expectUsable(&route, route.name + " opened again");
    ASSERT_TRUE(leave(route)) << route.name << " opened again does not close";
    EXPECT_TRUE(waitFor("camera"));
}

INSTANTIATE_TEST_SUITE_P(Screens, WayBackSweep, testing::ValuesIn(closings(sweepdevices::defaultPhone())), caseName);
// The other phones' and the tablet's walks run the same code as the default phone's: the optimised build walks
// them all, the sanitizer build the default phone's, which keeps its run within CI's time.
#ifndef __SANITIZE_ADDRESS__
INSTANTIATE_TEST_SUITE_P(SmallestPhone, WayBackSweep, testing::ValuesIn(closings(sweepdevices::smallestPhone())),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Tablet, WayBackSweep, testing::ValuesIn(closings(sweepdevices::tablet())), caseName);
#endif

}
