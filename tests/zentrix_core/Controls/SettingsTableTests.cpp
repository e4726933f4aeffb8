/*
 * Checks the settings table's readers. With nothing stored, readInteger, readBool and readString
 * give each key's own absent value, and a stored value wins over it. A photosLimit below 1 reads
 * as 3000, and a flag stored as an integer reads as a boolean. The grid key is stored under its
 * translation for the bundle's current language. Finally, the table holds one entry per key, which
 * entry() finds by address.
 */
#include "src/Classes/Controls/SettingsTable.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_core/LanguageSelector/GermanGridBundle.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

namespace settingstabletests {

using namespace settings;

// Each test gets a fresh defaults file in a temporary home, so every key starts absent.
class SettingsTableTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The base SetUp must run first so that home() names the temporary folder.
        defaults = std::make_unique<UserDefaults>(home() / "defaults.plist");
    }
    std::unique_ptr<UserDefaults> defaults;
};

TEST_F(SettingsTableTest, MissingKeysReadAsTheTableSays)
{
    struct IntegerCase {
        const char* key;
        int64_t absent;
    };
    // Most integer keys read 0 when absent; countv699 reads 8, countv699Mail 3, countv699Review 7
    // and photosLimit 3000.
    for (auto [key, absent] : std::initializer_list<IntegerCase>{{keys::installation, 0},
                                                                 {keys::previewThumbnail, 0},
                                                                 {keys::count, 0},
                                                                 {keys::count2, 0},
                                                                 {keys::countv699, 8},
                                                                 {keys::countv699Mail, 3},
                                                                 {keys::countv699Review, 7},
                                                                 {keys::currentCamera, 0},
                                                                 {keys::shootingMode, 0},
                                                                 {keys::timer, 0},
                                                                 {keys::photosLimit, 3000},
                                                                 {keys::defaultCamera, 0},
                                                                 {keys::resolutionScale, 0},
                                                                 {keys::resolutionChanged, 0},
                                                                 {keys::previewAspect, 0},
                                                                 {keys::manualControlsFocusX, 0},
                                                                 {keys::manualControlsWbY, 0},
                                                                 {keys::flashState, 0},
                                                                 {keys::lastRecordingFramesCount, 0},
                                                                 {keys::launchedFromLockOrControlCenter, 0}}) {
        // Streaming the key into the failure message names the failing case.
        EXPECT_EQ(readInteger(*defaults, key), absent) << key;
    }

    struct BoolCase {
        const char* key;
        bool absent;
    };
    // isAutoOnFromControlCenter is the only boolean here that reads true when absent.
    for (auto [key, absent] :
         std::initializer_list<BoolCase>{{keys::isAutoOnFromControlCenter, true},
                                         {keys::isAutoOn, false},
                                         {keys::autoFocus, false},
                                         {keys::isLivePhotosOn, false},
                                         {keys::isTurboModeOn, false},
                                         {keys::grid, false},
                                         {keys::createFoldersIsOn, false},
                                         {keys::showFirstReviewAlertAsUserReviewedFirstSet, false}}) {
        EXPECT_EQ(readBool(*defaults, key), absent) << key;
    }

    struct StringCase {
        const char* key;
        const char* absent;
    };
    // devicePushToken reads "UNREG" when absent; the other strings read empty.
    for (auto [key, absent] : std::initializer_list<StringCase>{
             {keys::devicePushToken, "UNREG"}, {keys::delayString, ""}, {keys::promoText, ""}, {keys::promo2URL, ""}}) {
        EXPECT_EQ(readString(*defaults, key), absent) << key;
    }

    // A key outside the table reads 0 and false rather than failing.
    EXPECT_EQ(readInteger(*defaults, "NotATableKey"), 0);
    EXPECT_FALSE(readBool(*defaults, "NotATableKey"));
}

TEST_F(SettingsTableTest, StoredValuesWinOverTheAbsentReading)
{
    // A stored value wins even when it equals the type's zero: countv699 reads 0, not 8, and
    // isAutoOnFromControlCenter reads false, not true.
    defaults->setInteger(0, keys::countv699);
    defaults->setBool(false, keys::isAutoOnFromControlCenter);
    defaults->setString("0123ABCD", keys::devicePushToken);
    // A stored empty string reads back as empty, just as the absent value does.
    defaults->setString("", keys::delayString);
    EXPECT_EQ(readInteger(*defaults, keys::countv699), 0);
    EXPECT_FALSE(readBool(*defaults, keys::isAutoOnFromControlCenter));
    EXPECT_EQ(readString(*defaults, keys::devicePushToken), "0123ABCD");
    EXPECT_EQ(readString(*defaults, keys::delayString), "");
}

TEST_F(SettingsTableTest, PhotosLimitBelowOneReadsAsTheDefaultLimit)
{
    struct Case {
        int64_t stored;
        int64_t read;
    };
    for (auto [stored, read] :
         std::initializer_list<Case>{{0, 3000}, {-5, 3000}, {INT64_MIN, 3000}, {1, 1}, {500, 500}, {5000, 5000}}) {
        // Each case overwrites the same key, so only the current case's value is stored.
        defaults->setInteger(stored, keys::photosLimit);
        EXPECT_EQ(readInteger(*defaults, keys::photosLimit), read) << stored;
    }
}

TEST_F(SettingsTableTest, FlagsStoredAsIntegersReadAsBooleans)
{
    struct Case {
        // Using plist::Value lets an integer, not a bool, be stored under a boolean key.
        plist::Value stored;
        bool read;
    };
    for (const auto& [stored, read] : std::initializer_list<Case>{{1, true}, {0, false}}) {
        defaults->setObject(stored, keys::isRawPhotosOn);
        EXPECT_EQ(readBool(*defaults, keys::isRawPhotosOn), read);
    }
}

TEST_F(SettingsTableTest, GridSettingLivesUnderItsTranslation)
{
    // The bundle carries a German translation of the grid key, and the test switches its language
    // override.
    Bundle bundle(makeGermanGridBundle(home()));
    bundle.setLanguageOverride("en");
    // In English, storageKey gives "Grid", which the raw boolForKey below confirms.
    defaults->setBool(true, storageKey(keys::grid, bundle));
    EXPECT_TRUE(defaults->boolForKey("Grid"));
    EXPECT_TRUE(readBool(*defaults, keys::grid, bundle));

    // In German the setting starts again from NO, and is kept under the German word.
    bundle.setLanguageOverride("de");
    // The German key is a separate defaults entry, so the true stored under "Grid" does not carry
    // over.
    EXPECT_FALSE(readBool(*defaults, keys::grid, bundle));
    defaults->setBool(true, storageKey(keys::grid, bundle));
    EXPECT_TRUE(defaults->boolForKey("Gitter"));
    EXPECT_TRUE(readBool(*defaults, keys::grid, bundle));
}

// Needs no defaults, so a plain TEST without the fixture is used.
TEST(SettingsTable, EachKeyHasOneEntry)
{
    std::set<std::string> seen;
    for (const Entry& e : table()) {
        // set::insert reports false in .second for a key already seen, flagging a duplicate.
        EXPECT_TRUE(seen.insert(e.key).second) << e.key;
        // entry() must return the table's own element, the same address, not a copy.
        EXPECT_EQ(entry(e.key), &e);
    }
    EXPECT_EQ(entry("NotATableKey"), nullptr);
}

}
