/*
 * Returns $ZENTRIX_MACHINE when set and non-empty, otherwise uname's machine field, or "unknown"
 * when uname fails.
 */
#include "platform/services/MachineIdentifier.h"

#include <sys/utsname.h>

#include <cstdlib>

std::string machineIdentifier()
{
    if (const char* configured = std::getenv("ZENTRIX_MACHINE"); configured && *configured) return configured;
    utsname system{};
    if (uname(&system) != 0) return "unknown";
    return system.machine;
}
