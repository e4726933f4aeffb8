#pragma once
#include <cstdint>

namespace ui {

// How the device is held, as its motion sensors see it (the platform's numbering).
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6
};

// How the interface is turned; the landscape values are the device's swapped, as on the platform.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};

namespace InterfaceOrientationMask {
constexpr uint32_t Portrait = 1u << 1;
constexpr uint32_t PortraitUpsideDown = 1u << 2;
constexpr uint32_t LandscapeRight = 1u << 3;
constexpr uint32_t LandscapeLeft = 1u << 4;
constexpr uint32_t Landscape = LandscapeLeft | LandscapeRight;
constexpr uint32_t All = Portrait | PortraitUpsideDown | Landscape;
constexpr uint32_t AllButUpsideDown = Portrait | Landscape;
}

// The interface orientation that shows upright on a device held so; Unknown for flat or unknown.
inline InterfaceOrientation interfaceOrientationForDevice(DeviceOrientation orientation)
{
    switch (orientation) {
    case DeviceOrientation::Portrait: return InterfaceOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown: return InterfaceOrientation::PortraitUpsideDown;
    case DeviceOrientation::LandscapeLeft: return InterfaceOrientation::LandscapeRight;
    case DeviceOrientation::LandscapeRight: return InterfaceOrientation::LandscapeLeft;
    default: return InterfaceOrientation::Unknown;
    }
}

inline bool isPortrait(InterfaceOrientation o)
{
    return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
inline bool isLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

}
