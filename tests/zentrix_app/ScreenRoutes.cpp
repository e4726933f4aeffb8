#include "tests/zentrix_app/ScreenRoutes.h"

#include <stdexcept>

namespace screenroutes {

namespace {

// The review's photos selected and the share sheet open over them.
const std::vector<Step> toShareSheet = {{"tap review-select-all", ""}, {"tap review-share", "view activity.sheet"}};

std::vector<Step> plus(std::vector<Step> steps, const std::vector<Step>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The capture on the locked phone, opened by `opens`. It may start a run by itself as it opens: a counted one ends,
// where a continuous one would shoot for as long as the sweep turns the phone. The capture screen hands the lock
// screen its settings as it appears, so it appears again (Settings opened and closed) after the setting. Opened
// sideways, it starts as the phone is held: its controls stand so from the start.
ScreenRoute lockScreenCapture(const std::string& name, const std::string& opens)
{
    return {.name = name,
            .setup = {"SHOOTING_MODE 2"},
            .steps = {{"tap settingsButton", "view settings-table"},
                      {"tap settings-done", "camera"},
                      {opens, "shown lockScreenPreview"}},
            .shown = "lockScreenPreview",
            .content = "lockScreenPreview",
            .exits = {{{"lockscreen close", "camera"}}},
            .touchable = false,
            .leastSystemVersion = 18,
            // Its top row and shutter.
            .turnedControls = {"settingsButton", "torchButton", "captureButton"}};
}

std::vector<ScreenRoute> makeRoutes()
{
    const std::vector<std::string> folders = {"CREATE_FOLDERS_IS_ON true"};
    const std::vector<std::string> turbo = {"Key_IsTurboModeOn true"};
    return {
        // The capture screen in each mode, and with a run going.
        {.name = "Capture", .shown = "captureButton", .content = "previewImage"},
        {.name = "CaptureRunGoing",
         .setup = {"SHOOTING_MODE 0"},
         .steps = {{"tap captureButton", "run-going"}},
         .shown = "captureButton",
         .content = "previewImage",
         .turnsOnly = true},
        {.name = "CaptureTurbo", .setup = turbo, .shown = "captureButton", .content = "previewImage"},
        {.name = "CaptureLivePhotos",
         .setup = {"Key_IsLivePhotosOn true"},
         .shown = "captureButton",
         .content = "previewImage"},

        // Settings and what it pushes and shows.
        {.name = "Settings",
         .steps = {{"tap settingsButton", "view settings-table"}},
         .shown = "settings-table",
         .exits = {{{"tap settings-done", "camera"}}}},
        {.name = "SettingsScrolled",
         .parent = "Settings",
         .steps = {{"scroll settings-table 900", ""}},
         .shown = "settings-table",
         .turnsOnly = true},
        {.name = "SettingsPicker",
         .parent = "Settings",
         .steps = {{"tapcell settings-table 14", "view settings-picker"}},
         .shown = "settings-picker",
         .exits = {{{"tap settings-picker-done", "view settings-done"}}},
         .covers = false},
        // The launch reminder's panel over Settings: both its buttons within a finger's reach on every device. Its
        // row stands in the middle of the table on every device once the table is scrolled by the same points from
        // the top (Settings opened again keeps the place it was scrolled to).
        {.name = "SettingsReminder",
         .parent = "Settings",
         .steps = {{"scroll settings-table -5000", ""},
                   {"scroll settings-table 550", "view settings-row-launch-reminder"},
                   {"tap settings-row-launch-reminder", "view settings-reminder-cancel"}},
         .shown = "settings-reminder-cancel",
         .exits = {{{"tap settings-reminder-cancel", "view settings-done"}},
                   {{"tap settings-reminder-select", "view settings-done"}}}},
        {.name = "SettingsGuide",
         .parent = "Settings",
         .steps = {{"tapcell settings-table 0", "view help-text"}},
         .shown = "help-text",
         .exits = {{{"tap help-back", "view settings-done"}}}},

        // The More screen and its guide.
        {.name = "More",
         .steps = {{"tap moreButton", "view more-table"}},
         .shown = "more-table",
         .exits = {{{"tap more-back", "camera"}}}},
        {.name = "MoreGuide",
         .parent = "More",
         .steps = {{"tap more-guide", "view help-text"}},
         .shown = "help-text",
         .exits = {{{"tap help-close", "view more-back"}}}},

        // The review and what it opens.
        {.name = "Review",
         .shot = Shot::Photos,
         .steps = {{"tap libraryButton", "thumbnails review-photos"}},
         .shown = "review-photos",
         .content = "review-photos",
         .exits = {{{"tap review-back", "camera"}}}},
        {.name = "PhotoBrowser",
         .parent = "Review",
         .steps = {{"tapcell review-photos 1", ""}, {"tap review-preview", "view browser-back"}},
         .shown = "browser-back",
         .content = "browser-scroll",
         .exits = {{{"tap browser-back", "view review-share"}}}},
        {.name = "PhotoBrowserZoomed",
         .parent = "PhotoBrowser",
         // A point off the middle of the photo held either way, on the smallest phone as on a tablet: sideways,
         // the fitted photo leaves black bars at both sides, upright above and below it.
         .steps = {{"tapat browser-scroll 240 310 2", ""}},
         .shown = "browser-back",
         .content = "browser-scroll",
         .turnsOnly = true},
        {.name = "ShareSheet",
         .parent = "Review",
         .steps = toShareSheet,
         .shown = "activity.sheet",
         .exits = {{{"tap activity.close", "view review-share"}}}},
        {.name = "ExportPanel",
         .parent = "Review",
         .steps = plus(toShareSheet, {{"press Export as Video", "view exportOptionsTable"}}),
         .shown = "exportOptionsTable",
         .exits = {{{"tap exportBackButton", "view review-share"}}}},
        {.name = "ExportPicker",
         .parent = "ExportPanel",
         .steps = {{"tapcell exportOptionsTable 0", "view exportOptionsPicker"}},
         .shown = "exportOptionsPicker",
         .exits = {{{"tap exportPickerDone", "view exportVideoButton"}},
                   {{"tap exportPickerCancel", "view exportVideoButton"}}},
         .covers = false},
        {.name = "ExportedMoviePlayer",
         .parent = "ExportPanel",
         .steps = {{"tap exportVideoButton", "view alert.WATCH VIDEO"},
                   {"press WATCH VIDEO", "view exportedMovieDone"}},
         .shown = "exportedMovieDone",
         .content = "exportedMoviePlayer",
         .exits = {{{"tap exportedMovieDone", "view exportOptionsTable"}}}},

        // The Library of folders and a folder opened from it.
        {.name = "Library",
         .shot = Shot::Photos,
         .setup = folders,
         .steps = {{"tap libraryButton", "view library-folders"}},
         .shown = "library-folders",
         .exits = {{{"tap library-back", "camera"}}}},
        {.name = "LibraryFolder",
         .parent = "Library",
         .steps = {{"tap library-folder-0", "thumbnails review-photos"}},
         .shown = "review-photos",
         .content = "review-photos",
         .exits = {{{"tap navigationBack", "view library-folders"}}}},

        // The Turbo preview and its Save.
        {.name = "TurboPreview",
         .shot = Shot::TurboRecording,
         .setup = turbo,
         .steps = {{"tap libraryButton", "turbo-preview"}},
         .shown = "turboDone",
         .content = "turboStrip",
         .exits = {{{"tap turboDone", "view alert.Yes"}, {"press Yes", "camera"}}}},
        {.name = "TurboPreviewSaving",
         .parent = "TurboPreview",
         .steps = {{"tap turboSelectAll", ""},
                   {"tap turboSave", "view alert.All Selected"},
                   {"press All Selected", "shown turboSaveProgress"}},
         .shown = "turboDone",
         .content = "turboStrip",
         .turnsOnly = true,
         .touchable = false},

        // The capture opened from the lock screen.
        lockScreenCapture("LockScreenCapture", "lockscreen open"),

        // Screens opened after an upright-only screen closed, or closed and opened again, come up as the phone is
        // held (opened sideways, the phone was turned on the capture screen first), whatever was on the screen
        // while it turned.
        {.name = "ReviewAfterSettings",
         .shot = Shot::Photos,
         .steps = {{"tap settingsButton", "view settings-table"},
                   {"tap settings-done", "camera"},
                   {"tap libraryButton", "thumbnails review-photos"}},
         .shown = "review-photos",
         .content = "review-photos",
         .exits = {{{"tap review-back", "camera"}}}},
        {.name = "ShareSheetAfterSettings",
         .parent = "ReviewAfterSettings",
         .steps = toShareSheet,
         .shown = "activity.sheet",
         .exits = {{{"tap activity.close", "view review-share"}}}},
        {.name = "ExportPanelAfterSettings",
         .parent = "ReviewAfterSettings",
         .steps = plus(toShareSheet, {{"press Export as Video", "view exportOptionsTable"}}),
         .shown = "exportOptionsTable",
         .exits = {{{"tap exportBackButton", "view review-share"}}}},
        {.name = "ReviewAfterMore",
         .shot = Shot::Photos,
         .steps = {{"tap moreButton", "view more-table"},
                   {"tap more-back", "camera"},
                   {"tap libraryButton", "thumbnails review-photos"}},
         .shown = "review-photos",
         .content = "review-photos",
         .exits = {{{"tap review-back", "camera"}}}},
        // The phone turned while Settings is up.
        {.name = "ReviewAfterSettingsTurned",
         .shot = Shot::Photos,
         .steps = {{"tap settingsButton", "view settings-table"},
                   {"rotate landscape-right", ""},
                   {"tap settings-done", "camera"},
                   {"tap libraryButton", "thumbnails review-photos"}},
         .shown = "review-photos",
         .content = "review-photos",
         .exits = {{{"tap review-back", "camera"}}}},
        {.name = "ReviewReopened",
         .shot = Shot::Photos,
         .steps = {{"tap libraryButton", "thumbnails review-photos"},
                   {"tap review-back", "camera"},
                   {"tap libraryButton", "thumbnails review-photos"}},
         .shown = "review-photos",
         .content = "review-photos",
         .exits = {{{"tap review-back", "camera"}}}},
        // Closing the preview lets the recording go: another is recorded before it opens again.
        {.name = "TurboPreviewReopened",
         .shot = Shot::TurboRecording,
         .setup = turbo,
         .steps = {{"tap libraryButton", "turbo-preview"},
                   {"tap turboDone", "view alert.Yes"},
                   {"press Yes", "camera"},
                   {"tap captureButton", "turbo-frames 12"},
                   {"tap captureButton", ""},
                   {"tap libraryButton", "turbo-preview"}},
         .shown = "turboDone",
         .content = "turboStrip",
         .exits = {{{"tap turboDone", "view alert.Yes"}, {"press Yes", "camera"}}}},
        // The phone turned while the review closes: the capture screen comes back upright.
        {.name = "CaptureAfterReviewClosedTurning",
         .parent = "Review",
         .steps = {{"tap review-back", "shown captureButton"}, {"rotate landscape-left", "camera"}},
         .shown = "captureButton",
         .content = "previewImage",
         .turnsOnly = true},
        // The phone turned while "Video Export Finished" is up: its BACK leaves the review usable.
        {.name = "ExportFinishedTurned",
         .parent = "Review",
         .steps = plus(toShareSheet,
                       {{"press Export as Video", "view exportOptionsTable"},
                        {"tap exportVideoButton", "view alert.BACK"},
                        {"rotate landscape-left", "view alert.BACK"}}),
         .shown = "alert.BACK",
         .exits = {{{"press BACK", "view review-share"}}}},
        // The photo browser's Save opens the share sheet over the browser; an entry that shows its work on the
        // review screen (the options panel of "Export as Video" or of a video application) takes the browser away
        // first, so that a finger reaches what it shows. One photo selected: the browser's Save acts at once.
        {.name = "BrowserShareSheet",
         .parent = "PhotoBrowser",
         .steps = {{"tap browser-save", "view activity.sheet"}},
         .shown = "activity.sheet",
         .exits = {{{"tap activity.close", "view browser-back"}}}},
        {.name = "BrowserExportPanel",
         .parent = "Review",
         .steps = {{"tapcell review-photos 1", ""},
                   {"tap review-preview", "view browser-back"},
                   {"tap browser-save", "view activity.sheet"},
                   {"press Export as Video", "view exportOptionsTable"}},
         .shown = "exportOptionsTable",
         .exits = {{{"tap exportBackButton", "view review-share"}}}},
        {.name = "BrowserCliporaPanel",
         .parent = "Review",
         .steps = {{"install clipora", ""},
                   {"tapcell review-photos 1", ""},
                   {"tap review-preview", "view browser-back"},
                   {"tap browser-save", "view activity.sheet"},
                   {"press Open in Clipora", "view exportOptionsTable"}},
         .shown = "exportOptionsTable",
         .exits = {{{"tap exportBackButton", "view review-share"}}}},

        // The mail sheet over Settings, which stays upright: the sheet turns with the screen it lies over. Settings'
        // bar shows above it; the sheet has gone once a finger reaches the table again.
        {.name = "SettingsMail",
         .parent = "Settings",
         // Its row by name: where it stands in the table differs from phone to tablet.
         .steps = {{"scroll settings-table 5000", "view settings-row-email-comments"},
                   {"tap settings-row-email-comments", "view mail-cancel"}},
         .shown = "mail-cancel",
         .exits = {{{"tap mail-cancel", "view settings-table"}}},
         .covers = false},

        // The share sheet with every service the review hands photos to installed: the longest list it shows.
        {.name = "ShareSheetEveryService",
         .parent = "Review",
         .steps = plus({{"install instagram", ""},
                        {"install clipora", ""},
                        {"install moviaryvimeo", ""},
                        {"install reelcast", ""}},
                       toShareSheet),
         .shown = "activity.sheet",
         .exits = {{{"tap activity.close", "view review-share"}}}},

        // More over the count-down the Capture at Launch shortcut starts (its self-timer set before the
        // application comes back): the count-down waits under the sheet, and the camera runs again after it.
        {.name = "MoreOverShortcutCountDown",
         .setup = {"SHOOTING_MODE 2", "TIMERKEY 2"},
         .steps = {{"background", ""},
                   {"foreground", "camera"},
                   {"shortcut Capture at Launch", ""},
                   {"tap moreButton", "view more-table"}},
         .shown = "more-table",
         .exits = {{{"tap more-back", "camera"}}}},

        // The lock-screen capture opened from the widget's control, as from the lock screen.
        lockScreenCapture("LockScreenCaptureFromWidget", "widget control"),
    };
}

}

const std::vector<ScreenRoute>& routes()
{
    static const std::vector<ScreenRoute> table = makeRoutes();
    return table;
}

const ScreenRoute& route(const std::string& name)
{
    for (const ScreenRoute& candidate : routes())
        if (candidate.name == name)
            return candidate;
    throw std::invalid_argument("no route \"" + name + "\"");
}

std::vector<const ScreenRoute*> path(const ScreenRoute& target)
{
    std::vector<const ScreenRoute*> chain;
    for (const ScreenRoute* at = &target; at; at = at->parent.empty() ? nullptr : &route(at->parent))
        chain.insert(chain.begin(), at);
    return chain;
}

std::string tappedIdentifier(const std::string& command)
{
    constexpr std::string_view tap = "tap ";
    if (!command.starts_with(tap))
        return {};
    std::string identifier = command.substr(tap.size());
    return identifier.substr(0, identifier.find(' '));
}

}
