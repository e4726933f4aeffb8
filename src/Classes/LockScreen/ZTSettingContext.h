#pragma once
#include <cstdint>

class UserDefaults;

// The capture settings that the lock-screen side needs, copied from the user defaults: a plain record that
// the lock-screen bridge carries across (all fields but frontCamResolution, manualControlsEnabled and
// turboModeEnabled). A value-initialised record has every field 0 or false.
struct ZTSettingContext {
    bool livePhotosEnabled = false;
    bool rawPhotosEnabled = false;
    bool portraitDepthEnabled = false;
    int64_t rearCamResolution = 0;
    int32_t frontCamResolution = 0;       // nothing fills or reads it
    bool manualControlsEnabled = false;   // nothing fills it
    bool autoFocusEnabled = false;
    bool dimScreenModeEnabled = false;
    int64_t defaultCameraIsRear = 0;   // "DEFAULT_CAMERA" as stored: 0 back, 1 front
    bool turboModeEnabled = false;     // nothing fills it
    int64_t previewAspect = 0;
    bool lockOrientationEnabled = false;
    int64_t shootingMode = 0;
    int64_t timerSeconds = 0;   // the self-timer index 0 to 4, not seconds
    bool gridEnabled = false;
    float delayBetweenPics = 0;   // seconds
    bool captureAtLaunchEnabled = false;
    bool captureAtLaunchFromWidgetEnabled = false;
    int64_t thumbnailsSize = 0;
    bool autoSaveModeEnabled = false;
    bool saveGPSInformationEnabled = false;
    bool dateTimeEnabled = false;
    bool createFolders = false;
    int64_t pictureLimit = 0;   // "PHOTOS_LIMIT" as stored: 0 stands for the default limit

    // What the lock-screen side assumes when no stored record can be read.
    static ZTSettingContext withDefaultValues();

    // The snapshot the capture screen hands over on every appearance: the settings as the defaults hold
    // them and the screen's current delay between shots. thumbnailsSize and saveGPSInformationEnabled are
    // left at 0 and false, as the lock-screen side does not use them.
    static ZTSettingContext fromUserDefaults(const UserDefaults& defaults, double delayBetweenCaptures);

    bool operator==(const ZTSettingContext&) const = default;
};
