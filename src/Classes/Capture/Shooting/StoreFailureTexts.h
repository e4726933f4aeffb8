#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// What a person is told when a shot cannot be written, on the capture screen and on the lock screen alike.
namespace storefailure {

inline constexpr const char* kDiskFullTitle = "Disk Full";
inline constexpr const char* kDiskFullMessage =
    "Storage space on your device is full. Please clear some disk space in order to continue.";
inline constexpr const char* kStorageErrorTitle = "Storage Error";
inline constexpr const char* kStorageErrorMessage =
    "Photos could not be stored on your device, so shooting has stopped. The photos taken before are kept.";

// What a failed write cost, for the end of the alert's message: the photos just taken that could not be written
// and the live-photo movies that could not be, whose photos are kept as still photos. Empty when nothing was lost.
inline std::string lostShotsText(int64_t photos, int64_t movies)
{
    std::string text;
    char line[200];
    if (photos > 0) {
        std::snprintf(line, sizeof line,
                      photos == 1 ? "%lld photo just taken could not be written."
                                  : "%lld photos just taken could not be written.",
                      static_cast<long long>(photos));
        text += line;
    }
    if (movies > 0) {
        std::snprintf(line, sizeof line,
                      movies == 1 ? "%lld Live Photo movie could not be written: its photo is kept as a still photo."
                                  : "%lld Live Photo movies could not be written: their photos are kept as still "
                                    "photos.",
                      static_cast<long long>(movies));
        text += (text.empty() ? "" : "\n") + std::string(line);
    }
    return text;
}

}
