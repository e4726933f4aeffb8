#pragma once
#include <cstdint>
#include <string>

#include "platform/foundation/MediaTime.h"

// The value types of the capture layer, numbered as the platform numbers them.
namespace av {

// The domain of the capture and media layer's own error codes (-11830: the photo output is already capturing).
constexpr const char* errorDomain = "AVFoundationErrorDomain";

enum class DevicePosition { Unspecified = 0, Back = 1, Front = 2 };

enum class DeviceType {
    BuiltInWideAngleCamera,
    BuiltInTelephotoCamera,
    BuiltInUltraWideCamera,
    BuiltInDualCamera,       // wide and telephoto as one virtual camera
    BuiltInDualWideCamera,   // ultra-wide and wide
    BuiltInTripleCamera,     // ultra-wide, wide and telephoto
    BuiltInTrueDepthCamera,
    BuiltInMicrophone,
};

// The platform's identifier of a device type ("AVCaptureDeviceTypeBuiltInWideAngleCamera").
std::string deviceTypeName(DeviceType type);

enum class FocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class ExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2, Custom = 3 };
enum class WhiteBalanceMode { Locked = 0, AutoWhiteBalance = 1, ContinuousAutoWhiteBalance = 2 };
enum class TorchMode { Off = 0, On = 1, Auto = 2 };
enum class FlashMode { Off = 0, On = 1, Auto = 2 };

// How a connection turns its frames; the sensor's own orientation is LandscapeRight.
enum class VideoOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };

enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// Four-character codes of pixel formats and codecs, as the platform writes them ('420v').
constexpr uint32_t fourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8
        | uint32_t(uint8_t(code[3]));
}
std::string fourCCString(uint32_t code);

namespace pixelformat {
inline constexpr uint32_t BiPlanar420VideoRange = fourCC("420v");
inline constexpr uint32_t BiPlanar420FullRange = fourCC("420f");
inline constexpr uint32_t BGRA32 = fourCC("BGRA");
inline constexpr uint32_t Bayer14RGGB = fourCC("rgg4");   // a Bayer RAW photo
inline constexpr uint32_t AppleProRAW = fourCC("l64r");   // a demosaiced linear RAW photo
inline constexpr uint32_t DepthFloat16 = fourCC("hdep");
inline constexpr uint32_t DisparityFloat16 = fourCC("hdis");
}

struct Dimensions {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Dimensions&) const = default;
    bool isZero() const { return width == 0 && height == 0; }
};

struct FrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    // 1/max and 1/min.
    MediaTime minFrameDuration() const;
    MediaTime maxFrameDuration() const;
};

// Per-channel multipliers of the sensor's raw values; each lies between 1 and the device's maximum gain.
struct WhiteBalanceGains {
    float redGain = 1;
    float greenGain = 1;
    float blueGain = 1;
    bool operator==(const WhiteBalanceGains&) const = default;
};

struct TemperatureAndTint {
    float temperature = 0;   // kelvin
    float tint = 0;          // toward green when positive, magenta when negative
    bool operator==(const TemperatureAndTint&) const = default;
};

// Error codes of capture failures, as the platform numbers them.
namespace captureerror {
inline constexpr int Unknown = -11800;
inline constexpr int OutOfMemory = -11801;
inline constexpr int SessionNotRunning = -11803;
inline constexpr int DiskFull = -11807;
inline constexpr int DeviceWasDisconnected = -11808;
inline constexpr int MediaServicesWereReset = -11819;
inline constexpr int DeviceLockedForConfigurationByAnotherProcess = -11817;
inline constexpr int ApplicationIsNotAuthorizedToUseDevice = -11852;
}

}
