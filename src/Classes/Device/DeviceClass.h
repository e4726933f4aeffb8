#pragma once
#include <string>

// The device class of a machine identifier: the number from 1 to 58 by which the capture side chooses its
// per-device defaults (default resolution, Turbo sizes, ProRAW, bottom-bar spacing); 0 for an identifier the
// table does not know. Class 27 is never given.
int deviceClassForMachine(const std::string& machineIdentifier);

namespace deviceclass {

// The classes the capture side treats alike; each rule reads a class from deviceClassForMachine.
inline constexpr int newestClass = 58;
inline constexpr int firstProRAWClass = 49;           // phones whose back camera takes ProRAW
inline constexpr int firstFullResolutionClass = 28;   // from here on the default resolution is the largest
inline constexpr int firstNotchedScreenClass = 32;    // the iPhone X and later: notched, rounded screens
inline bool takesProRAW(int deviceClass) { return deviceClass >= firstProRAWClass && deviceClass <= newestClass; }
// The classes whose Settings offer RAW photos.
inline bool takesRAW(int deviceClass)
{
    return deviceClass == 36 || deviceClass == 41 || deviceClass == 42 || deviceClass == 45 || deviceClass == 46
        || takesProRAW(deviceClass);
}
inline bool defaultsToFullResolution(int deviceClass)
{
    return deviceClass == 10 || deviceClass == 11
        || (deviceClass >= firstFullResolutionClass && deviceClass <= newestClass);
}
inline bool hasNotchedScreen(int deviceClass)
{
    return deviceClass >= firstNotchedScreenClass && deviceClass <= newestClass;
}
inline bool defaultsToReducedResolution(int deviceClass) { return deviceClass == 8 || deviceClass == 9; }

}
