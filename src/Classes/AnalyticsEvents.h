#pragma once

// Names of the analytics events the capture screen sends, and of their parameters.
inline constexpr char kEventLibraryPressed[] = "library_opened";
inline constexpr char kEventOpenSettings[] = "open_settings";
inline constexpr char kEventCameraPermissionApproved[] = "camera_perm_app";
inline constexpr char kEventCameraPermissionDenied[] = "camera_perm_den";
inline constexpr char kEventLensChanged[] = "lens_changed";
inline constexpr char kParamLensSelection[] = "lens_selected";
