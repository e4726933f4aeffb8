#pragma once
#include <chrono>

// The wall clock's time in seconds since 1970, as photos' metadata and the stored dates keep it.
inline double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
