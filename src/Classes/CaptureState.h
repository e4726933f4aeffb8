#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// The capture screen's fields that its parts (session, preview, controls and the screen's own life cycle)
// share. Main thread only, except the atomics, which the session's start and the shell read from other queues.
struct CaptureState {
    // Capture modes (currentCaptureMode).
    static constexpr uint64_t modeStandard = 0;
    static constexpr uint64_t modeLivePhoto = 1;
    static constexpr uint64_t modePortrait = 2;
    static constexpr uint64_t modeRAW = 3;

    // Preview aspects (aspectRatio).
    static constexpr uint64_t aspectFull = 0;
    static constexpr uint64_t aspect16by9 = 1;
    static constexpr uint64_t aspect4by3 = 2;

    // Life cycle
    bool isVisible = false;            // on screen and not covered by another screen
    bool sessionPaused = false;        // a run paused by opening the Settings or More screen
    bool forcedTorchOff = false;       // the torch went off because another screen opened
    bool backCameraAvailable = false;
    bool frontCamAvailable = false;
    int cpos = 0;                      // 1 when only the front camera exists
    int64_t orientation = 1;           // the stored interface orientation, 1 to 4 (written by defineRotation)
    bool launchIn48MP = false;
    bool captureSessionNeedsRefresh = false;
    bool shouldStartAutoOnAfterSessionReady = false;
    bool openLibraryAfterContentLoading = false;
    bool isTeleOrUltrawideLensPresent = false;
    bool shouldShowTeleWideBtn = false;
    bool locationPermission = false;
    std::string currentDevice;         // the machine identifier
    float actualDeviceBrightness = 0;

    // Session and devices
    bool isPortraitMode = false;
    bool isLivePhotoMode = false;
    bool isRAWEnabled = false;
    uint64_t currentCaptureMode = modeStandard;
    bool isBackCamera = true;
    bool captureError = false;
    bool isTorchAvailable = false;
    int64_t flashState = 0;
    bool isInDigital2x = false;        // the wide-angle camera zoomed to 2 by the lens button
    std::atomic<bool> isSessionUnderConfiguration{false};
    std::atomic<bool> sessionStartNotificationReceived{false};

    // Preview
    uint64_t aspectRatio = aspectFull;

    // Controls
    uint64_t torchState = 0;           // 0 flash off, 1 automatic, 2 flash on, 3 torch on
    uint64_t manualControlState = 0;
    int64_t iCount = 0;                // photos handed to the store, shown in the count label and the badge

    // Runs
    std::atomic<bool> sessionRunning{false};
    std::atomic<bool> isValidImageCaptureCall{false};
    bool isTorchON = false;
    double delayBetweenCaptures = 0;
};
