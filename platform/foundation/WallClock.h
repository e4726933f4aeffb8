#pragma once
#include <chrono>
#include <cstdint>

// The wall clock's time in seconds since 1970, as photos' metadata, stored dates and records keep it.
inline double secondsSince1970()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The wall clock's time in whole microseconds since 1970, for names that sort by when they were made.
inline int64_t microsecondsSince1970()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
