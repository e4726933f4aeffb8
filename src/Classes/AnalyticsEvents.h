/*
 * Code refers to these identifiers, but the strings are what is sent, and they do not always
 * match: kEventLibraryPressed sends "library_opened". Match reports against the string values.
 * Being inline constexpr, each constant has one definition across all includers.
 */
#pragma once

// Names of the analytics events the capture screen sends, and of their parameters.
inline constexpr char kEventLibraryPressed[] = "library_opened";
inline constexpr char kEventOpenSettings[] = "open_settings";
inline constexpr char kEventCameraPermissionApproved[] = "camera_perm_app";
inline constexpr char kEventCameraPermissionDenied[] = "camera_perm_den";
inline constexpr char kEventLensChanged[] = "lens_changed";
inline constexpr char kParamLensSelection[] = "lens_selected";
inline constexpr char kEventCameraFlipped[] = "camera_flipped";
inline constexpr char kParamCameraMode[] = "camera_mode";
inline constexpr char kEventFlashChanged[] = "flash_changed";
inline constexpr char kParamTorchState[] = "torch_state";
inline constexpr char kEventManualControl[] = "manual_control";
