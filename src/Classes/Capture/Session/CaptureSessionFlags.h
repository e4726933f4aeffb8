#pragma once
#include <atomic>
#include <cstdint>

// The camera session's flags: the capture mode and the switches it comes from, which cameras exist and which
// one is in use, and where the session's build stands. CaptureSessionManager owns them; the rest of the
// screen reads them and changes them through its setters. Main thread, except the atomics, which the
// session's start and the shell read from other queues.
struct CaptureSessionFlags {
    // Capture modes (currentCaptureMode).
    static constexpr uint64_t modeStandard = 0;
    static constexpr uint64_t modeLivePhoto = 1;
    static constexpr uint64_t modePortrait = 2;
    static constexpr uint64_t modeRAW = 3;

    bool isPortraitMode = false;
    bool isLivePhotoMode = false;
    bool isRAWEnabled = false;
    bool launchIn48MP = false;
    uint64_t currentCaptureMode = modeStandard;

    bool isBackCamera = true;
    bool backCameraAvailable = false;
    bool frontCamAvailable = false;
    int cpos = 0;                    // 1 when only the front camera exists
    bool isTorchAvailable = false;   // the camera in use has a flash
    int64_t flashState = 0;

    bool captureSessionNeedsRefresh = false;   // the next appearance reconfigures the session
    bool captureError = false;                 // a capture failed; the next build clears it
    std::atomic<bool> isSessionUnderConfiguration{false};
    std::atomic<bool> sessionStartNotificationReceived{false};
};
