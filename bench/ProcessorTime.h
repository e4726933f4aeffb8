#pragma once
#include <sys/resource.h>

// Processor time (user and system) of this process (RUSAGE_SELF), or of its children that have finished
// (RUSAGE_CHILDREN): on a shared machine it compares the work two tools did better than their wall times.
inline double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
