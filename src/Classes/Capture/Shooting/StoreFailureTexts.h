#pragma once

// What a person is told when a shot cannot be written, on the capture screen and on the lock screen alike.
namespace storefailure {

inline constexpr const char* kDiskFullTitle = "Disk Full";
inline constexpr const char* kDiskFullMessage =
    "Storage space on your device is full. Please clear some disk space in order to continue.";
inline constexpr const char* kStorageErrorTitle = "Storage Error";
inline constexpr const char* kStorageErrorMessage =
    "Photos could not be stored on your device, so shooting has stopped. The photos taken before are kept.";

}
