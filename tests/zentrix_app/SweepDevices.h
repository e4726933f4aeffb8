#pragma once
#include "tests/zentrix_app/ScreenRoutes.h"

#include <string>

// The devices the sweeps walk the screens on: each is a set of the sweeps' cases of its own, named by a prefix.
namespace sweepdevices {

// The phone the application is mostly tried on (prefix "Screens").
std::string defaultPhone();
// The phone of the screen table with the smallest screen (prefix "SmallestPhone").
std::string smallestPhone();
// A tablet of the screen table (prefix "Tablet").
std::string tablet();
// Whether the device can show the route's screen and those it starts from at all (its system is recent enough).
bool offers(const std::string& machine, const screenroutes::ScreenRoute& route);

}
