#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <cstdint>

// The camera settings the lock-screen capture works with, as the capture intent's app context carries them
// between the application and its extensions. Every field is stored under its own name with its own type;
// reading needs all of them (other keys are ignored), so a record written by a build with a renamed or
// retyped field is refused as a whole rather than read half.
struct ZTCaptureContext {
    bool livePhotosEnabled = false;
    bool rawPhotosEnabled = false;
    bool portraitDepthEnabled = false;
    int64_t rearCamResolution = 0;
    bool autoFocusEnabled = false;
    bool dimScreenModeEnabled = false;
    int64_t defaultCameraIsRear = 0;   // 0 the rear camera, anything else the front
    int64_t previewAspect = 0;
    int64_t shootingMode = 0;
    bool lockOrientationEnabled = false;
    int64_t timerSeconds = 0;   // the self-timer index, not seconds
    bool gridEnabled = false;
    float delayBetweenPics = 0;
    bool captureAtLaunchEnabled = false;
    bool captureAtLaunchFromWidgetEnabled = false;
    int64_t thumbnailsSize = 0;
    bool autoSaveModeEnabled = false;
    bool saveGPSInformationEnabled = false;
    bool dateTimeEnabled = false;
    bool createFolders = false;
    int64_t pictureLimit = 0;   // 0 stands for 3000

    enum ErrorCode { keyNotFound = 1, typeMismatch = 2 };

    plist::Dict encode() const;
    // Fails naming the first field, in field order, that is missing or of another type.
    static Result<ZTCaptureContext> decode(const plist::Value& record);

    bool operator==(const ZTCaptureContext&) const = default;
};
