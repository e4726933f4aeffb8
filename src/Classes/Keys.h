#pragma once
#include "src/Classes/MVLib/MVLibSources/MVLibKeys.h"

// The user-defaults keys of the application shell, the capture screen and the Turbo recorder. Their types,
// first-run values and absent readings are in DefaultsTable.
namespace keys {

// Launch, counters and prompts.
inline constexpr char installation[] = "installation";
using mvkeys::previewThumbnail;   // the filter library reads it too
inline constexpr char count[] = "Count";
inline constexpr char count2[] = "Count2";
inline constexpr char countv699[] = "Countv699";
inline constexpr char countv699Mail[] = "Countv699Mail";
inline constexpr char countv699Review[] = "Countv699Review";
inline constexpr char isReviewAlertShown[] = "ISREVIEWALERTSHOWN";
inline constexpr char isEmailAlertShown[] = "ISEMAILALERTSHOWN";
inline constexpr char isReviewTapped[] = "ISREVIEWTAPPED";
inline constexpr char hasShownLongPressAlert[] = "hasShownLongPressAlert";
inline constexpr char showFirstReviewAlertAsUserReviewedFirstSet[] = "showFirstReviewAlertAsUserReviewedFirstSet";
inline constexpr char helpDisplayed690[] = "HelpDisplayed690";
inline constexpr char currentCamera[] = "CURRENT_CAMERA";
inline constexpr char lastReviewRequestDate[] = "LastReviewRequestDate";

// Photo lists of very old versions, read once by the migration and removed.
inline constexpr char imageNamesArray[] = "IMAGE_NAMES_ARRAY_KEY";
inline constexpr char fullImageNamesArray[] = "FULL_IMAGE_NAMES_ARRAY_KEY";
inline constexpr char imageTimestampsArray[] = "IMAGE_TIMESTAMPS_ARRAY_KEY";
inline constexpr char foldersArrayNew[] = "FOLDERS_ARRAY_KEY_NEW";
inline constexpr char foldersArray[] = "FOLDERS_ARRAY_KEY";

// Capture settings.
inline constexpr char shootingMode[] = "SHOOTING_MODE";
inline constexpr char delayString[] = "DELAY_STRING";
inline constexpr char timer[] = "TIMERKEY";
inline constexpr char photosLimit[] = "PHOTOS_LIMIT";
inline constexpr char isAutoOn[] = "isAutoOn";
inline constexpr char isAutoOnFromControlCenter[] = "isAutoOnFromControlCenter";
inline constexpr char defaultCamera[] = "DEFAULT_CAMERA";
inline constexpr char resolutionScale[] = "RESOLUTIONSCALE";
inline constexpr char resolutionChanged[] = "RESOLUTIONCHANGED";
inline constexpr char previewAspect[] = "kKey_PreviewAspect";
// Not the stored key itself: the setting lives under this text's translation (see storageKey()).
inline constexpr char grid[] = "Grid";
inline constexpr char orientLock[] = "orientLock";
inline constexpr char autoFocus[] = "AUTOFOCUS";
inline constexpr char manualControlsIsOn[] = "MANUAL_CONTROLS_IS_ON";
inline constexpr char isLivePhotosOn[] = "Key_IsLivePhotosOn";
inline constexpr char isPortraitModeOn[] = "Key_IsPortraitModeOn";
inline constexpr char isRawPhotosOn[] = "Key_IsRawPhotosOn";
inline constexpr char isTurboModeOn[] = "Key_IsTurboModeOn";
inline constexpr char stealthModeIsOn[] = "STEALTH_MODE_IS_ON";
inline constexpr char autoSave[] = "AUTOSAVE";
inline constexpr char timestamps[] = "TIMESTAMPS";
inline constexpr char isGPSOn[] = "IsGPSOn";
inline constexpr char createFoldersIsOn[] = "CREATE_FOLDERS_IS_ON";

// Capture state.
inline constexpr char manualControlsFocusX[] = "MANUALCONTROLS_FOCUS_X";
inline constexpr char manualControlsFocusY[] = "MANUALCONTROLS_FOCUS_Y";
inline constexpr char manualControlsExposureX[] = "MANUALCONTROLS_EXPOSURE_X";
inline constexpr char manualControlsExposureY[] = "MANUALCONTROLS_EXPOSURE_Y";
inline constexpr char manualControlsWbX[] = "MANUALCONTROLS_WB_X";
inline constexpr char manualControlsWbY[] = "MANUALCONTROLS_WB_Y";
inline constexpr char flashState[] = "FLASH_STATE";
inline constexpr char lastRecordingFramesCount[] = "KeyLastRecordingFramesCount";
inline constexpr char launchedFromLockOrControlCenter[] = "launchedFromLockOrControlCenter";

// Server and sign-in state.
inline constexpr char devicePushToken[] = "DEVICE_PUSH_TOKEN";
inline constexpr char promoText[] = "PromoText";
inline constexpr char promoIcon[] = "PromoIcon";
inline constexpr char promoURL[] = "PromoURL";
inline constexpr char promo2Text[] = "Promo2Text";
inline constexpr char promo2Icon[] = "Promo2Icon";
inline constexpr char promo2URL[] = "Promo2URL";
// Where older versions kept the Flickr token, in the clear; moved to the secret store once and removed.
inline constexpr char flickrOAuthToken[] = "FlickrOAuthToken";
inline constexpr char flickrOAuthTokenSecret[] = "FlickrOAuthTokenSecret";

}
