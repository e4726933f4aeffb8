/*
 * Reads the capture-mode flags from the user defaults, builds the conflict questions a mode change
 * raises, and writes the settings that resolve a question once the user agrees to it. questions()
 * only reads and accept() only writes, leaving synchronising to the caller. Each question's tag
 * links the two: the caller shows the question, and the answered tag comes back to accept().
 */
#include "src/Classes/SettingsView/SettingsConflicts.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"

namespace settingsconflicts {

// Flags are stored as integers, and any non-zero value counts as on.
bool isOn(const UserDefaults& defaults, const char* key) { return defaults.integerForKey(key) != 0; }

std::vector<Question> questions(Change change, const UserDefaults& d)
{
    const bool turbo = isOn(d, keys::isTurboModeOn), portrait = isOn(d, keys::isPortraitModeOn),
               live = isOn(d, keys::isLivePhotosOn), raw = isOn(d, keys::isRawPhotosOn),
               dateTime = isOn(d, keys::timestamps);
    std::vector<Question> asked;
    switch (change) {
    // Turbo can raise up to five questions at once, one per conflicting setting, in this fixed
    // order. Create Folders is read as a bool rather than through isOn.
    case Change::TurboOn:
        if (d.boolForKey(keys::createFoldersIsOn))
            asked.push_back({tag::turboWithFolders, "Turbo Mode",
                             "Turbo mode uses a NEW photo review interface and does not support folders."});
        if (portrait)
            asked.push_back(
                {tag::turboWithPortrait, "Turbo Mode", "Turbo Mode is not supported when Portrait Depth is enabled."});
        if (live)
            asked.push_back(
                {tag::turboWithLive, "Turbo Mode", "Turbo Mode is not supported when Live Photos is enabled."});
        if (raw)
            asked.push_back(
                {tag::turboWithRaw, "Turbo Mode", "Turbo Mode is not supported when RAW Photos is enabled."});
        // defaultCamera 1 is the front camera, as the FrontCameraDefault change and the value
        // tag::frontCamera stores show.
        if (d.integerForKey(keys::defaultCamera) == 1)
            asked.push_back(
                {tag::turboWithFrontCamera, "Turbo Mode", "Turbo Mode is not supported when default camera is Front."});
        break;
    // Each of the other changes raises at most one question, which names every mode it clashes
    // with.
    case Change::PortraitOn:
        if (turbo || live || raw)
            asked.push_back({tag::portrait, "Portrait Mode",
                             "Portrait Mode is not supported when Live Photos, RAW Photos or Turbo Mode is enabled."});
        break;
    case Change::LiveOn:
        if (turbo || portrait || raw || dateTime)
            asked.push_back(
                {tag::live, "Live Photos Mode",
                 "Turbo, RAW, Portrait Mode and Time Stamps on photos is not supported when Live Photos is enabled."});
        break;
    case Change::RawOn:
        if (turbo || portrait || live || dateTime)
            asked.push_back({tag::raw, "RAW Photos Mode",
                             "Turbo, live photos, Portrait Mode and Time Stamp on photos is not supported when RAW "
                             "Photos mode is enabled."});
        break;
    case Change::DateTimeOn:
        if (live || raw)
            asked.push_back(
                {tag::dateTime, "Time Stamp", "Time Stamp is not supported with Live Photos or RAW Photos."});
        break;
    case Change::FrontCameraDefault:
        if (turbo)
            asked.push_back(
                {tag::frontCamera, "Default Camera", "Setting default camera to fron would diable Turbo Mode."});
        break;
    }
    return asked;
}

bool accept(int answered, UserDefaults& d)
{
    // Every flag except Create Folders is written as an integer, matching how isOn and questions()
    // read them.
    auto set = [&d](const char* key, int64_t value) { d.setInteger(value, key); };
    switch (answered) {
    // Accepting a Turbo question turns Turbo on and clears the conflict it names. The Live and RAW
    // cases also clear modes listed before them, so turboWithRaw alone leaves Live, Portrait and
    // RAW all off.
    case tag::turboWithFolders:
        d.setBool(false, keys::createFoldersIsOn);
        set(keys::isTurboModeOn, 1);
        return true;
    case tag::turboWithPortrait:
        set(keys::isPortraitModeOn, 0);
        set(keys::isTurboModeOn, 1);
        return true;
    case tag::turboWithLive:
        set(keys::isLivePhotosOn, 0);
        set(keys::isPortraitModeOn, 0);
        set(keys::isTurboModeOn, 1);
        return true;
    case tag::turboWithRaw:
        set(keys::isLivePhotosOn, 0);
        set(keys::isPortraitModeOn, 0);
        set(keys::isRawPhotosOn, 0);
        set(keys::isTurboModeOn, 1);
        return true;
    case tag::turboWithFrontCamera:
        set(keys::defaultCamera, 0);
        set(keys::isTurboModeOn, 1);
        return true;
    case tag::portrait:
        set(keys::isPortraitModeOn, 1);
        set(keys::isTurboModeOn, 0);
        set(keys::isLivePhotosOn, 0);
        set(keys::isRawPhotosOn, 0);
        return true;
    case tag::live:
        set(keys::isLivePhotosOn, 1);
        set(keys::isPortraitModeOn, 0);
        set(keys::isTurboModeOn, 0);
        set(keys::isRawPhotosOn, 0);
        set(keys::timestamps, 0);
        return true;
    // RAW is the only known tag that returns false; every other known tag returns true, which asks
    // the caller to check the resolution.
    case tag::raw:
        set(keys::isRawPhotosOn, 1);
        set(keys::isLivePhotosOn, 0);
        set(keys::isPortraitModeOn, 0);
        set(keys::isTurboModeOn, 0);
        set(keys::timestamps, 0);
        return false;
    case tag::frontCamera:
        set(keys::defaultCamera, 1);
        set(keys::isTurboModeOn, 0);
        return true;
    case tag::dateTime:
        set(keys::isLivePhotosOn, 0);
        set(keys::isRawPhotosOn, 0);
        set(keys::timestamps, 1);
        return true;
    // An unknown tag stores nothing and returns false.
    default: return false;
    }
}

}
