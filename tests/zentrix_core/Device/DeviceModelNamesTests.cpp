/*
 * Checks deviceModelName: known hardware identifiers map to fixed names, and any other identifier,
 * including the empty string, comes back unchanged.
 */
#include "src/Classes/Device/DeviceModelNames.h"

#include <gtest/gtest.h>

namespace devicemodelnamestests {

TEST(DeviceModelNames, NamesKnownIdentifiersAndPassesOthersThrough)
{
    struct Case {
        const char* identifier;
        const char* name;
    };
    // The last three cases are unknown identifiers, so each expected name equals its identifier.
    for (const Case& c : std::initializer_list<Case>{{"i386", "Simulator"},
                                                     {"iPhone3,3", "iPhone4"},
                                                     {"iPhone7,1", "iPhone6Plus"},
                                                     {"iPhone7,2", "iPhone6"},
                                                     {"iPad2,4", "iPadMini"},
                                                     {"iPad4,9", "iPadMini3"},
                                                     {"iPad5,4", "iPadAir2"},
                                                     {"iPhone15,2", "iPhone15,2"},
                                                     {"x86_64", "x86_64"},
                                                     {"", ""}})
        EXPECT_EQ(deviceModelName(c.identifier), c.name) << c.identifier;
}

}
