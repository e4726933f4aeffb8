#pragma once
#include "platform/av/capture/CaptureSession.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The choices the capture session makes from the settings: the capture mode, the session preset and the photo
// width of the resolution setting; and whether the camera may shoot at all.
namespace capturerules {

// Whether a run may start: not with a camera the person refused (or one restricted), which would show a run
// and never take a photo. Logs why when it answers NO. The application's capture screen and the lock screen's
// ask it alike.
bool canStartCapture();

// Portrait wins over live photo, live photo over RAW; a 48 MP launch ignores the portrait and live switches
// and forces RAW. Answers a CaptureSessionFlags mode.
uint64_t captureMode(bool launchIn48MP, bool portraitOn, bool livePhotosOn, bool rawOn);

// The "RESOLUTIONSCALE" a device starts with, until the user chooses one: 2 for older devices, 3 for the
// device classes 10, 11 and 28 to 58; any other device starts at the largest of 12, 8 and 3 megapixels its back
// camera shoots (`backCameraShootsWidth`), since the Settings screen offers those sizes to every later model and
// shows the stored one: 1 when it shoots none of them.
int64_t defaultResolutionScale(const std::string& machineIdentifier,
                               const std::function<bool(int32_t photoWidth)>& backCameraShootsWidth);

// The photo width of "RESOLUTIONSCALE": 0 1440, 1 2016, 2 3264, 3 4032, 4 8064, anything else 4032.
int32_t photoWidthForResolutionScale(int64_t resolutionScale);

// The photo width the rear-camera option at `resolutionScale` names, of the options Settings offers the device.
// The older phones' options name their sizes ("VGA" 640, ".7MP" 960, "1.2" 1280, "2MP" 1600, "3MP" 2048, "5MP"
// 2592, "8MP" 3264), as the session presets they once chose did; the list of current phones, the one with
// "12MP", goes by photoWidthForResolutionScale, as does a value past the options (48 MP where it is not offered).
int32_t photoWidthForRearOption(const std::vector<std::string>& options, int64_t resolutionScale);

// The photo a camera with these sizes takes when asked for `width`: the size of that width where it has one (the
// fullest frame of it), else the size nearest in scale, the smaller of two as near. None only for no sizes at all.
// A camera never shoots a size it lacks: the front camera or a smaller lens asked for the main camera's size takes
// its own nearest.
std::optional<av::Dimensions> nearestPhotoDimensions(const std::vector<av::Dimensions>& sizes, int32_t width);

struct PresetInputs {
    bool backCameraAvailable = true;
    bool isBackCamera = true;
    int64_t resolutionScale = 0;
    int64_t resolutionChanged = 0;
    std::string machineIdentifier;
};

// The preset for the camera in use and the resolution setting; a preset the session cannot take falls back
// to Photo.
av::SessionPreset sessionPreset(const PresetInputs& inputs, const std::function<bool(av::SessionPreset)>& canSet);

}
