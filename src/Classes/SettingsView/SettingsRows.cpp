/*
 * Builds the Settings screen's rows and the texts and options they show. settingsSections picks
 * rows by device class and reads stored values for the details. rearCameraOptions chooses rear
 * resolutions by model name, offeredRearOptions trims trailing options that would give the same
 * photo, and shownRearOption maps a stored index onto what remains. The other helpers turn stored
 * values into row texts, measure stored sizes, and decide which controls the shooting mode
 * enables.
 */
#include "src/Classes/SettingsView/SettingsRows.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/Keys.h"

#include <sys/stat.h>

namespace settingsrows {

namespace {

// Both bounds are inclusive: between(58, 31, 58) is true.
bool between(int value, int low, int high) { return value >= low && value <= high; }
bool hasLiveAndPortrait(int c) { return between(c, 31, 58); }
// Turbo is offered to classes 10 and 11 and to classes 28 through 58.
bool hasTurbo(int c) { return c == 10 || c == 11 || between(c, 28, 58); }
// rfind from position 0 tests only the start of the text. An empty prefix always matches.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}

std::vector<Section> settingsSections(const Device& device, const UserDefaults& defaults)
{
    const int c = device.deviceClass;
    // Rows given `empty` carry an empty detail rather than none, which sets them apart from the
    // title-only rows built with {}.
    const std::string empty;
    Section overview{"Overview Settings",
                     {{"Zentrix Quick User Guide", {}}, {"Session Size", {}}, {"Turbo Mode Session Size", {}}}};

    Section capture{"Capture Settings", {}};
    // Both tests use the same class range but sit on either side of the RAW check, so the order
    // stays Live Photos, RAW Photos, Portrait Depth.
    if (hasLiveAndPortrait(c))
        capture.rows.push_back({"Live Photos", {}});
    if (deviceclass::takesRAW(c))
        capture.rows.push_back({"RAW Photos", {}});
    if (hasLiveAndPortrait(c))
        capture.rows.push_back({"Portrait Depth", {}});
    capture.rows.push_back({"Rear Cam", empty});
    capture.rows.push_back({"Front Cam Resolution", frontCameraText(c, device.modelName)});
    for (const char* title : {"Manual Controls", "Auto Focus", "Dim Screen Mode"})
        capture.rows.push_back({title, empty});

    Section general{"General Settings", {{"Default Camera", empty}}};
    if (hasTurbo(c))
        general.rows.push_back({"Turbo Mode", empty});
    general.rows.push_back({"Preview Aspect", empty});
    // A stored mode outside the known names shows "Continuous".
    general.rows.push_back({"Shooting Mode", shootingModeName(settings::readInteger(defaults, keys::shootingMode))});
    general.rows.push_back({"Lock Orientation", empty});
    general.rows.push_back({"Timer", empty});
    general.rows.push_back({"Grid", empty});
    general.rows.push_back({"Delay Between Pics", delayText(defaults)});
    for (const char* title : {"Capture at Launch", "Capture at Launch From Widget", "Launch Reminder",
                              "Thumbnails Size", "Choose Language"})
        general.rows.push_back({title, empty});

    Section storage{"Save & Storage Settings", {}};
    for (const char* title : {"Auto Save Mode", "Save GPS Information", "Date/Time", "Create Folders"})
        storage.rows.push_back({title, empty});
    storage.rows.push_back({"Picture Limit", pictureLimitText(defaults)});

    Section support{"Support",
                    {{"Support", {}}, {"Email Comments", "EmailComments.png"}, {"Review Zentrix", "Review.png"}}};
    // The Support section comes last, after the four settings sections.
    return {overview, capture, general, storage, support};
}

RearOptions rearCameraOptions(const std::optional<std::string>& modelName, bool rearCameraAvailable)
{
    // An unnamed device matches no name below and falls through to the last return.
    const std::string name = modelName.value_or("");
    const bool named = modelName.has_value();
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (named && name == n)
                return true;
        return false;
    };
    if (is({"iPhone 1G", "iPhone 3G"}))
        return {{"2MP"}, {}};
    if (is({"iPhone 3GS"}))
        return {{"VGA", "3MP"}, {}};
    if (is({"iPhone 4"}))
        return {{"VGA", "5MP"}, {}};
    if (is({"iPod Touch 4G"}))
        return {{"VGA", ".7MP"}, {}};
    // Must come before the general iPod Touch 5G test, or a device without a rear camera would be
    // offered VGA and 5MP.
    if (is({"iPod Touch 5G"}) && !rearCameraAvailable)
        return {{"1.2MP"}, {}};
    if (is({"iPod Touch 5G"}))
        return {{"VGA", "5MP"}, {}};
    // The prefix test covers "iPhone 5", "iPhone 5c" and "iPhone 5s". The default index 2 is
    // "8MP".
    if (is({"iPhone 4S", "iPhone 6", "iPhone 6 Plus", "iPad Air 2"}) || (named && startsWith(name, "iPhone 5")))
        return {{"VGA", "1.2", "8MP"}, 2};
    if (is({"iPad 2"}))
        return {{"VGA", ".7MP"}, {}};
    if (is({"iPad 3"}))
        return {{"VGA", "5MP"}, {}};
    if (is({"iPad Mini", "iPad Air"}))
        return {{"VGA", "1.2MP", "5MP"}, 2};
    // Any other model, newer or unknown, gets four options with "12MP" (index 3) as the default.
    return {{"1.2MP", "2.1MP", "8MP", "12MP"}, 3};
}

RearOptions offeredRearOptions(RearOptions options,
                               const std::function<std::pair<int32_t, int32_t>(int32_t width)>& photoFor)
{
    // A copy of the full list, so option names keep their original indexes while options.options
    // shrinks.
    const std::vector<std::string> named = options.options;
    auto photoOf = [&](size_t index) { return photoFor(capturerules::photoWidthForRearOption(named, int64_t(index))); };
    // An 8 MP camera takes the same photo for "8MP" as for "12MP", so "12MP" is dropped. The loop
    // repeats until the last two options differ or one option is left.
    while (options.options.size() >= 2 && photoOf(options.options.size() - 1) == photoOf(options.options.size() - 2))
        options.options.pop_back();
    // A default of 3 with three options left becomes 2.
    if (options.defaultIndex && *options.defaultIndex >= int(options.options.size()))
        options.defaultIndex = int(options.options.size()) - 1;
    return options;
}

int64_t shownRearOption(int64_t stored, size_t optionCount)
{
    // With no options, the stored value comes back unchanged. A negative or too-large value shows
    // the last option: 4 with four options shows 3.
    if (optionCount == 0 || (stored >= 0 && stored < int64_t(optionCount)))
        return stored;
    return int64_t(optionCount) - 1;
}

std::string frontCameraText(int c, const std::optional<std::string>& modelName)
{
    // These class ranges decide the text before the model name is consulted.
    if (c == 10 || c == 11)
        return "5MP";
    if (between(c, 28, 35))
        return "7MP";
    if (between(c, 36, 58))
        return "12MP";
    const std::string name = modelName.value_or("");
    // The "iPhone 6" prefix also matches 6 Plus, 6s and 6s Plus.
    if (startsWith(name, "iPhone 6") || startsWith(name, "iPhone 5") || name == "iPad Mini" || name == "iPad 4")
        return "1.2MP";
    return "VGA";
}

const std::vector<std::string>& delayOptions()
{
    static const std::vector<std::string> options = {
        "None",      "1/10 seconds", "1/5 seconds", "1/4 seconds", "1/3 seconds", "1/2 seconds", "1 second",
        "2 seconds", "5 seconds",    "10 seconds",  "30 seconds",  "1 minute",    "5 minutes"};
    return options;
}

const std::vector<std::string>& pictureLimitOptions()
{
    static const std::vector<std::string> options = {"5",    "10",   "25",   "50",   "100",  "300",  "600",  "900",
                                                     "1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000"};
    return options;
}

const std::vector<std::string>& shootingModeNames()
{
    static const std::vector<std::string> names = {"Continuous", "Burst",     "Manual 1",
                                                   "Manual 5",   "Manual 10", "Manual 25"};
    return names;
}

std::string delayText(const UserDefaults& defaults)
{
    const std::string stored = defaults.stringForKey(keys::delayString);
    return stored.empty() ? "None" : stored;
}

std::string pictureLimitText(const UserDefaults& defaults)
{
    const int64_t limit = defaults.integerForKey(keys::photosLimit);
    // A limit of zero or below shows the localized "3000".
    return limit > 0 ? std::to_string(limit) : localized("3000");
}

std::string shootingModeName(int64_t mode)
{
    const auto& names = shootingModeNames();
    return mode >= 0 && mode < int64_t(names.size()) ? names[size_t(mode)] : names.front();
}

uint64_t folderSizeMB(const std::filesystem::path& folder, const std::function<bool()>& stopped)
{
    // A failed walk counts 0. Division drops the remainder, so 1,999,999 bytes gives 1.
    return files::folderSize(folder, {.folders = true, .stopped = stopped}).valueOr(0) / 1'000'000;
}

uint64_t turboFilesSizeMB(const std::filesystem::path& folder)
{
    uint64_t bytes = 0;
    // Only regular files are counted, so a missing file or a non-file entry adds nothing.
    for (const char* name : {"HighResRecordedFile.mov", "HighResRecordedFile_Previous.mov"})
        if (Result<struct stat> status = beneath::status(folder / name); status && S_ISREG(status->st_mode))
            bytes += uint64_t(status->st_size);
    return bytes / 1'000'000;
}

std::string sizeText(std::optional<uint64_t> megabytes)
{
    if (!megabytes)
        return "";
    // A size under one megabyte shows "0.0MB", and 12 shows "12MB".
    return *megabytes >= 1 ? std::to_string(*megabytes) + "MB" : "0.0MB";
}

bool controlEnabled(const std::string& titleKey, int64_t shootingMode)
{
    // Mode 0 is "Continuous", the only mode that enables these two controls.
    if (titleKey == "Dim Screen Mode" || titleKey == "Capture at Launch")
        return shootingMode == 0;
    // Timer is off for mode 1 ("Burst") and mode 5 ("Manual 25").
    if (titleKey == "Timer")
        return shootingMode != 1 && shootingMode != 5;
    return true;
}

}
