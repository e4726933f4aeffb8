/*
 * Derives the session's settings-driven choices from plain inputs: whether the camera may be used,
 * the capture mode, the starting resolution scale, photo widths for a scale or a named rear
 * option, the nearest photo size a camera offers, and the session preset. No function keeps state
 * between calls. Device and session queries come in as the callbacks `backCameraShootsWidth` and
 * `canSet`, so the caller decides what the camera and session support.
 */
#include "src/Classes/Capture/Session/CaptureSessionRules.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/foundation/Log.h"
#include "src/Classes/Capture/Session/CaptureSessionFlags.h"
#include "src/Classes/Device/DeviceClass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace capturerules {

// Any status other than Denied or Restricted passes, so a camera not yet asked for still lets a
// run start.
bool canStartCapture()
{
    const av::AuthorizationStatus status = av::CaptureDevice::authorizationStatusForMediaType(av::MediaType::Video);
    if (status != av::AuthorizationStatus::Denied && status != av::AuthorizationStatus::Restricted)
        return true;
    zlog::warning("The camera is not allowed for this application: no run starts");
    return false;
}

namespace {

// Older devices, which take a lower resolution: 1280x720 for the middle setting, and the middle one by default.
bool isOlderDevice(const std::string& machine)
{
    static const std::array<const char*, 7> identifiers = {"iPad2,5", "iPad2,6", "iPad2,7",  "iPad3,4",
                                                           "iPad3,5", "iPad3,6", "iPhone4,1"};
    // Matches one of the listed identifiers exactly, or any identifier that begins with "iPhone5".
    return std::find(identifiers.begin(), identifiers.end(), machine) != identifiers.end()
        || machine.starts_with("iPhone5");
}

}

int64_t defaultResolutionScale(const std::string& machineIdentifier,
                               const std::function<bool(int32_t photoWidth)>& backCameraShootsWidth)
{
    const int deviceClass = deviceClassForMachine(machineIdentifier);
    // The reduced-resolution test runs first, so a device matching both class tests gets 2.
    if (isOlderDevice(machineIdentifier) || machineIdentifier.starts_with("iPad4")
        || deviceclass::defaultsToReducedResolution(deviceClass))
        return 2;
    if (deviceclass::defaultsToFullResolution(deviceClass))
        return 3;
    // The wider width is tried first: a back camera that shoots 4032 gives 3, else one that shoots
    // 3264 gives 2. An empty callback skips both and gives 1.
    for (int64_t scale : {3, 2})
        if (backCameraShootsWidth && backCameraShootsWidth(photoWidthForResolutionScale(scale)))
            return scale;
    return 1;
}

uint64_t captureMode(bool launchIn48MP, bool portraitOn, bool livePhotosOn, bool rawOn)
{
    // Example: portrait and live photo both on with a 48 MP launch fail both tests and end on RAW.
    if (!launchIn48MP && portraitOn)
        return CaptureSessionFlags::modePortrait;
    if (!launchIn48MP && livePhotosOn)
        return CaptureSessionFlags::modeLivePhoto;
    if (launchIn48MP || rawOn)
        return CaptureSessionFlags::modeRAW;
    return CaptureSessionFlags::modeStandard;
}

int32_t photoWidthForResolutionScale(int64_t resolutionScale)
{
    switch (resolutionScale) {
    case 0: return 1440;
    case 1: return 2016;
    case 2: return 3264;
    case 3: return 4032;
    case 4: return 8064;
    // Unknown values, negatives included, give the same 4032 as scale 3.
    default: return 4032;
    }
}

int32_t photoWidthForRearOption(const std::vector<std::string>& options, int64_t resolutionScale)
{
    static const std::array<std::pair<const char*, int32_t>, 8> namedWidths = {{{"VGA", 640},
                                                                                {".7MP", 960},
                                                                                {"1.2", 1280},
                                                                                {"1.2MP", 1280},
                                                                                {"2MP", 1600},
                                                                                {"3MP", 2048},
                                                                                {"5MP", 2592},
                                                                                {"8MP", 3264}}};
    // A "12MP" anywhere in the list marks it as a current list, whose entries are not looked up by
    // name.
    const bool currentList = std::find(options.begin(), options.end(), "12MP") != options.end();
    if (currentList || resolutionScale < 0 || resolutionScale >= int64_t(options.size()))
        return photoWidthForResolutionScale(resolutionScale);
    // Example: in a list without "12MP" whose entry at index 2 is "5MP", the answer is 2592. An
    // entry naming none of these falls back to the scale's width.
    for (const auto& [name, width] : namedWidths)
        if (options[size_t(resolutionScale)] == name)
            return width;
    return photoWidthForResolutionScale(resolutionScale);
}

std::optional<av::Dimensions> nearestPhotoDimensions(const std::vector<av::Dimensions>& sizes, int32_t width)
{
    std::optional<av::Dimensions> nearest;
    double nearestDistance = 0;
    for (const av::Dimensions& size : sizes) {
        // Sizes with a zero or negative side are skipped, so a list holding only those answers
        // none.
        if (size.width <= 0 || size.height <= 0)
            continue;
        // Scale, not pixels: 2 MP asked is nearer 4 MP than 0.3 MP.
        const double distance = width > 0 ? std::abs(std::log(double(size.width) / width)) : double(size.width);
        // Ties go to the smaller width, then to the taller height: 1000 beats 4000, and 4032x3024
        // beats 4032x2268.
        const bool better = !nearest || distance < nearestDistance
            || (distance == nearestDistance
                && (size.width < nearest->width || (size.width == nearest->width && size.height > nearest->height)));
        if (better) {
            nearest = size;
            nearestDistance = distance;
        }
    }
    return nearest;
}

av::SessionPreset sessionPreset(const PresetInputs& inputs, const std::function<bool(av::SessionPreset)>& canSet)
{
    using av::SessionPreset;
    // A wanted preset the session cannot take falls back to Photo.
    auto orPhoto = [&](SessionPreset wanted) { return canSet(wanted) ? wanted : SessionPreset::Photo; };

    // Without a back camera the scale is not consulted: only a nonzero `resolutionChanged` asks
    // for 640x480.
    if (!inputs.backCameraAvailable)
        return inputs.resolutionChanged != 0 ? orPhoto(SessionPreset::Preset640x480) : SessionPreset::Photo;
    if (!inputs.isBackCamera)
        return SessionPreset::Photo;

    // On the back camera, scales 2 to 4 give Photo, and 1 asks for 1280x720 only on older devices.
    // Any other value, 0 included, asks for High on "iPhone1,2" and otherwise follows the
    // `resolutionChanged` rule above.
    switch (inputs.resolutionScale) {
    case 2:
    case 3:
    case 4: return SessionPreset::Photo;
    case 1:
        return isOlderDevice(inputs.machineIdentifier) ? orPhoto(SessionPreset::Preset1280x720) : SessionPreset::Photo;
    default:
        if (inputs.machineIdentifier == "iPhone1,2")
            return orPhoto(SessionPreset::High);
        return inputs.resolutionChanged != 0 ? orPhoto(SessionPreset::Preset640x480) : SessionPreset::Photo;
    }
}

}
