#pragma once

// The capture screen's names and numbers that more than one of its parts, or another subsystem, relies on.
namespace capturescreen {

// Posted by the lock-screen import after each imported session folder.
inline constexpr char lockedCaptureContentNotification[] = "doneReadingLockedCaptureSessionDirectory";
// Posted when the application is opened from its control in the Control Center.
inline constexpr char openedFromControlWidgetNotification[] = "ZTOpenedFromControlWidgetIntent";

// Tags of the alerts the screen answers, and of the overlay that blacks the screen out during a run.
inline constexpr int tagTurboJoinRetry = 9941212;
inline constexpr int tagLowSpace = 999;
inline constexpr int tagMemoryLimit = 6633;
inline constexpr int stealthViewTag = 1974;

// Screens open this long after the library button.
inline constexpr double reviewOpeningDelay = 0.1;
// GPS started at launch stops this long after the screen was made; runs start it again.
inline constexpr double launchGPSDuration = 1.0;
inline constexpr double rotationDuration = 0.3;
// The system version from which the lock-screen side keeps a settings snapshot.
inline constexpr int appContextSystemVersion = 18;
// The system version from which the photo output offers zero shutter lag and responsive capture, on the capture
// screen and on the lock screen alike.
inline constexpr int fastCaptureSystemVersion = 17;
}
