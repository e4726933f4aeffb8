/*
 * Checks that machineIdentifier() returns ZENTRIX_MACHINE when it is set and otherwise uname's
 * machine field, then restores the variable so later tests see the environment unchanged.
 */
#include "platform/foundation/MachineIdentifier.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdlib>

namespace machineidentifiertests {

TEST(MachineIdentifier, TheEnvironmentNamesTheDeviceElseUname)
{
    const char* before = std::getenv("ZENTRIX_MACHINE");
    const std::string saved = before ? before : "";

    setenv("ZENTRIX_MACHINE", "iPhone7,2", 1);
    EXPECT_EQ(machineIdentifier(), "iPhone7,2");
    unsetenv("ZENTRIX_MACHINE");
    utsname system{};
    uname(&system);
    EXPECT_EQ(machineIdentifier(), system.machine);

    if (before)
        setenv("ZENTRIX_MACHINE", saved.c_str(), 1);
}

}
