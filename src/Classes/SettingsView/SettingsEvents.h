/*
 * Each name is an inline constexpr char array, so every file that includes the header shares one
 * definition and can pass it wherever a C string is expected. The event names come first and the
 * parameter names after them. A parameter name is the key of a value inside an event's parameter
 * map. The language sheet pairs kEventChooseLanguage with kParamLanguage in this way, while the
 * launch reminder logs its event with no parameters.
 */
#pragma once

// Names of the analytics events the Settings screen sends, and of their parameters.
inline constexpr char kEventToggleTurboMode[] = "turbo_mode";
inline constexpr char kEventTogglePortraitDepth[] = "toggle_portrait_depth";
inline constexpr char kEventToggleLivePhotos[] = "toggle_live_photos";
inline constexpr char kEventToggleRawPhotos[] = "toggle_raw_photos";
inline constexpr char kEventSelectDefaultCamera[] = "select_default_camera";
inline constexpr char kEventSelectPreviewAspect[] = "select_preview_aspect";
inline constexpr char kEventToggleGrid[] = "toggle_grid";
inline constexpr char kEventToggleCaptureAtLaunch[] = "toggle_capture_at_launch";
inline constexpr char kEventToggleCaptureAtLaunchFromWidget[] = "toggle_capture_at_launch_from_widget";
inline constexpr char kEventToggleLockOrientation[] = "lock_orientation";
inline constexpr char kEventChangeThumbnailSize[] = "change_thumbnail_size";
inline constexpr char kEventSelectTimer[] = "timer";
inline constexpr char kEventToggleManualControls[] = "manual_controls_settings";
inline constexpr char kEventToggleCreateFolders[] = "toggle_create_folders";
inline constexpr char kEventToggleAutoFocus[] = "toggle_auto_focus";
inline constexpr char kEventToggleAutoSave[] = "toggle_auto_save";
inline constexpr char kEventToggleSaveGPSInformation[] = "toggle_save_gps_information";
inline constexpr char kEventToggleDimScreenMode[] = "toggle_dim_screen_mode";
inline constexpr char kEventToggleDateTime[] = "toggle_time_stamp";
inline constexpr char kEventChangeCameraResolution[] = "change_camera_resolution";
inline constexpr char kEventSelectDelay[] = "delay_between_pics";
inline constexpr char kEventChangePictureLimit[] = "change_picture_limit";
inline constexpr char kEventSelectShootingMode[] = "select_shooting_mode";
// Logged with no parameters, only once a future reminder has been scheduled.
inline constexpr char kEventSelectLaunchReminder[] = "launch_reminder";
// Logged with kParamLanguage holding the chosen language code, before that code is stored.
inline constexpr char kEventChooseLanguage[] = "choose_language";
inline constexpr char kEventSupportEmail[] = "support_email";
inline constexpr char kEventReviewApp[] = "review_app";

// Parameter keys: each one names a value carried inside an event, never an event by itself.
inline constexpr char kParamToggleState[] = "toggle_state";
inline constexpr char kParamDefaultCamera[] = "default_camera";
inline constexpr char kParamAspectRatio[] = "aspect_ratio";
inline constexpr char kParamThumbnailSize[] = "thumbnail_size";
inline constexpr char kParamTimer[] = "timer_value";
inline constexpr char kParamResolution[] = "resolution";
inline constexpr char kParamDelay[] = "delay_value";
inline constexpr char kParamPictureLimit[] = "picture_limit";
inline constexpr char kParamShootingMode[] = "shooting_mode";
inline constexpr char kParamLanguage[] = "language";
