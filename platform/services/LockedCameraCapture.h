#pragma once

// The lock-screen capture extension hands over to the application with a user activity of this type; its user
// info says which button was pressed.
inline constexpr char userActivityTypeLockedCameraCapture[] = "NSUserActivityTypeLockedCameraCapture";
