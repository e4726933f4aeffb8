#pragma once
#include <string>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"

// What the capture hardware reports about the phone: its cameras and what its photos can be. The capture
// classes read it; the hardware (the simulated phones' catalogue) fills it in.
namespace av {

// One camera of the phone: what the platform reports about it, and how it sees the scene.
struct CameraDescription {
    DeviceType type = DeviceType::BuiltInWideAngleCamera;
    DevicePosition position = DevicePosition::Back;
    std::string uniqueID;
    std::string localizedName;
    std::vector<CaptureDeviceFormatRef> formats;   // in the platform's order: small to large, '420v' before '420f'
    size_t defaultFormatIndex = 0;                 // active until something chooses another
    double magnification = 1;                      // field of view relative to the back wide-angle camera
    float focalLength = 4.2f;                      // millimetres, for the photo's EXIF
    float fNumber = 1.8f;
    bool hasFlash = false;    // the flash and the torch come together
    bool autofocus = false;   // auto and continuous focus, focus point of interest
    bool exposurePointOfInterest = true;
    bool whiteBalanceLock = true;
    bool manualControls = false;   // custom exposure, a locked lens position, custom gains
    float minExposureTargetBias = -8;
    float maxExposureTargetBias = 8;
    float maxWhiteBalanceGain = 4;
    // Virtual cameras only: their physical cameras (indexes into the phone's list), widest first, and the zoom
    // factors at which the next one takes over.
    std::vector<size_t> constituents;
    std::vector<double> switchOverZoomFactors;
};

// What the phone can do with its photos, beyond its cameras' formats.
struct PhotoCapabilities {
    bool hevc = false;
    bool livePhoto = false;
    bool bayerRAW = false;
    bool appleProRAW = false;
    bool zeroShutterLag = false;
    bool responsiveCapture = false;
};

struct PhoneModel {
    std::string machineIdentifier;
    std::string marketingName;   // "iPhone 14 Pro"; "Unknown" for a machine the catalogue does not know
    bool known = false;
    std::vector<CameraDescription> cameras;   // back cameras first, physical before virtual, then the front one
    bool hasMicrophone = true;
    PhotoCapabilities photo;
};

}
