/*
 * Holds one static table of settings entries and an index from key to entry, each built on first
 * use. storageKey swaps in the translated key for entries flagged translatedKey. Each reader works
 * out the storage key and checks it against the store. If the key is missing, the reader returns
 * the entry's absent value converted to its type, or a default plist value for a key outside the
 * table. Otherwise it returns the store's coerced value. readInteger also turns stored values
 * below one into the absent value where the entry asks for it.
 */
#include "src/Classes/Controls/SettingsTable.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"

#include <unordered_map>

namespace settings {

const std::vector<Entry>& table()
{
    using enum Type;
    // A function-local static built once and never changed, so the entries keep the addresses the
    // index stores.
    static const std::vector<Entry> entries = {
        // Launch, counters and prompts.
        {.key = keys::installation, .type = Integer, .firstRun = FirstRun::Value, .firstRunValue = 1},
        {.key = keys::previewThumbnail, .type = Integer, .firstRun = FirstRun::Value, .firstRunValue = 1},
        {.key = keys::count, .type = Integer},
        {.key = keys::count2, .type = Integer},
        {.key = keys::countv699, .type = Integer, .absent = 8},
        {.key = keys::countv699Mail, .type = Integer, .absent = 3},
        {.key = keys::countv699Review, .type = Integer, .absent = 7},
        {.key = keys::isReviewAlertShown, .type = Bool},
        {.key = keys::isEmailAlertShown, .type = Bool},
        {.key = keys::isReviewTapped, .type = Bool},
        {.key = keys::showFirstReviewAlertAsUserReviewedFirstSet, .type = Bool},
        {.key = keys::helpDisplayed690, .type = Bool},
        {.key = keys::currentCamera, .type = Integer},

        // Legacy photo lists: the migration reads them raw and gives a missing one its own meaning.
        {.key = keys::imageNamesArray, .type = Array},
        {.key = keys::fullImageNamesArray, .type = Array},
        {.key = keys::imageTimestampsArray, .type = Dictionary},
        {.key = keys::foldersArrayNew, .type = Array},
        {.key = keys::foldersArray, .type = Any},

        // Capture settings.
        {.key = keys::shootingMode, .type = Integer},
        // Missing or empty: the capture screen keeps the delay it has.
        {.key = keys::delayString, .type = String},
        {.key = keys::timer, .type = Integer},
        {.key = keys::photosLimit, .type = Integer, .absent = defaultPhotosLimit, .belowOneReadsAsAbsent = true},
        {.key = keys::isAutoOn, .type = Bool},
        {.key = keys::isAutoOnFromControlCenter, .type = Bool, .absent = true},
        {.key = keys::defaultCamera, .type = Integer},
        // Missing: the capture screen writes a per-device value while "RESOLUTIONCHANGED" is 0.
        {.key = keys::resolutionScale, .type = Integer},
        {.key = keys::resolutionChanged, .type = Integer},
        {.key = keys::previewAspect, .type = Integer},
        {.key = keys::grid, .type = Bool, .translatedKey = true},
        {.key = keys::orientLock, .type = Bool},
        {.key = keys::autoFocus, .type = Bool, .firstRun = FirstRun::Value, .firstRunValue = true},
        {.key = keys::manualControlsIsOn, .type = Bool},
        {.key = keys::isLivePhotosOn, .type = IntegerBool},
        {.key = keys::isPortraitModeOn, .type = IntegerBool},
        {.key = keys::isRawPhotosOn, .type = IntegerBool},
        {.key = keys::isTurboModeOn, .type = IntegerBool},
        {.key = keys::stealthModeIsOn, .type = Bool},
        {.key = keys::autoSave, .type = Bool},
        {.key = keys::timestamps, .type = Bool},
        {.key = keys::isGPSOn, .type = Bool},
        {.key = keys::createFoldersIsOn, .type = Bool},

        // Capture state.
        {.key = keys::manualControlsFocusX, .type = Integer, .firstRun = FirstRun::ManualControlBoxX},
        {.key = keys::manualControlsFocusY, .type = Integer, .firstRun = FirstRun::ManualControlBoxY},
        {.key = keys::manualControlsExposureX, .type = Integer, .firstRun = FirstRun::ManualControlBoxX},
        {.key = keys::manualControlsExposureY, .type = Integer, .firstRun = FirstRun::ManualControlBoxY},
        {.key = keys::manualControlsWbX, .type = Integer, .firstRun = FirstRun::ManualControlBoxX},
        {.key = keys::manualControlsWbY, .type = Integer, .firstRun = FirstRun::ManualControlBoxY},
        {.key = keys::flashState, .type = Integer},
        {.key = keys::lastRecordingFramesCount, .type = Integer},
        {.key = keys::launchedFromLockOrControlCenter, .type = Integer},

        // Server and sign-in state.
        {.key = keys::devicePushToken, .type = String, .absent = "UNREG"},
        {.key = keys::promoText, .type = String},
        {.key = keys::promoIcon, .type = String},
        {.key = keys::promoURL, .type = String},
        {.key = keys::promo2Text, .type = String},
        {.key = keys::promo2Icon, .type = String},
        {.key = keys::promo2URL, .type = String},
    };
    return entries;
}

const Entry* entry(std::string_view key)
{
    // emplace keeps the first entry if a key were listed twice.
    static const auto index = [] {
        std::unordered_map<std::string_view, const Entry*> byKey;
        for (const Entry& e : table())
            byKey.emplace(e.key, &e);
        return byKey;
    }();
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

std::string storageKey(std::string_view key, const Bundle& strings)
{
    const Entry* e = entry(key);
    // Only a table entry flagged translatedKey is looked up in `strings`. An unknown key, or any
    // other entry, is stored under its own name.
    if (e && e->translatedKey)
        return strings.localizedString(std::string(key));
    return std::string(key);
}

namespace {

// The table's absent value for a missing key, or nullptr when the stored value stands.
const plist::Value* absentValue(const UserDefaults& defaults, const std::string& stored, const Entry* e)
{
    // One default value shared by every key outside the table, returned by address so no value is
    // copied.
    static const plist::Value neutral;
    // Presence is checked under the storage key, so for a translated key only the translated name
    // counts.
    if (!defaults.hasKey(stored))
        return e ? &e->absent : &neutral;
    return nullptr;
}

}

bool readBool(const UserDefaults& defaults, std::string_view key, const Bundle& strings)
{
    const std::string stored = storageKey(key, strings);
    if (const plist::Value* absent = absentValue(defaults, stored, entry(key)))
        return absent->numberOr(0) != 0;
    return defaults.boolForKey(stored);
}

int64_t readInteger(const UserDefaults& defaults, std::string_view key, const Bundle& strings)
{
    const Entry* e = entry(key);
    const std::string stored = storageKey(key, strings);
    if (const plist::Value* absent = absentValue(defaults, stored, e))
        return int64_t(absent->numberOr(0));
    int64_t value = defaults.integerForKey(stored);
    // For photosLimit: missing reads 3000, stored 0 or -5 also read 3000, and stored 500 reads
    // 500. Entries without the flag return 0 or negatives as stored.
    if (value < 1 && e && e->belowOneReadsAsAbsent)
        return int64_t(e->absent.numberOr(0));
    return value;
}

std::string readString(const UserDefaults& defaults, std::string_view key, const Bundle& strings)
{
    const std::string stored = storageKey(key, strings);
    if (const plist::Value* absent = absentValue(defaults, stored, entry(key)))
        return absent->stringOr("");
    return defaults.stringForKey(stored);
}

}
