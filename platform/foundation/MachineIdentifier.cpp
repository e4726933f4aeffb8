/*
 * Reports the machine identifier: a non-empty $ZENTRIX_MACHINE, else uname's machine field, else
 * "unknown".
 */
#include "platform/foundation/MachineIdentifier.h"

#include <cstdlib>
#include <sys/utsname.h>

std::string machineIdentifier()
{
    if (const char* chosen = std::getenv("ZENTRIX_MACHINE"); chosen && *chosen)
        return chosen;
    utsname name{};
    if (uname(&name) != 0)
        return "unknown";
    return name.machine;
}
