#pragma once
#include <cstdlib>

// The machine's load average over the last minute, printed beside a benchmark's figures: on a shared machine a
// ratio measured under load says less than one measured at rest. -1 when the system does not tell.
inline double machineLoad()
{
    double load[1] = {-1};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}
