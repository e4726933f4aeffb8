/*
 * Checks the first-run defaults: where the manual control boxes first sit for given screen bounds,
 * and that the writer stores its values once, to the file, and on a later launch returns false and
 * leaves alone what the user changed. The fixture's defaults file lies in the case's temporary
 * home, so each case starts without one.
 */
#include "src/Classes/AppDelegate/FirstRunDefaults.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "tests/support/TempHome.h"

#include <initializer_list>
#include <string>

namespace firstrundefaultstests {

using namespace settings;

class FirstRunDefaultsTest : public TempHome {
protected:
    std::filesystem::path file() const { return home() / "defaults.plist"; }
};

TEST(FirstRunDefaults, ManualControlBoxStartsNearTheCentreOfThePortraitScreen)
{
    struct Case {
        Size bounds;
        bool tablet;
        Point expected;
    };
    // The expected points fit half the upright width and height less 37.5 on a phone and less 75
    // on a tablet: 375x667 gives 187.5 - 37.5 = 150 and 333.5 - 37.5 = 296; 1366x1024, turned
    // upright, gives 512 - 75 = 437 and 683 - 75 = 608.
    for (auto [bounds, tablet, expected] :
         std::initializer_list<Case>{{{375, 667}, false, {150, 296}},
                                     {{667, 375}, false, {150, 296}},   // landscape bounds are turned upright first
                                     {{414, 896}, false, {169, 410}},   // 169.5 and 410.5 truncate
                                     {{768, 1024}, true, {309, 437}},
                                     {{1366, 1024}, true, {437, 608}},
                                     {{50, 100}, false, {-12, 12}}}) {   // truncation goes towards zero
        EXPECT_EQ(firstManualControlBoxPosition(bounds, tablet), expected) << bounds.width << "x" << bounds.height;
    }
}

TEST_F(FirstRunDefaultsTest, FirstLaunchWritesOnceAndSynchronises)
{
    {
        // Scoped so this object is gone before the file is read again: the reread then shows what
        // reached the disk, not what one object held in memory.
        UserDefaults defaults(file());
        auto written = writeFirstRunDefaults(defaults, {375, 667}, false);
        ASSERT_TRUE(written.ok()) << written.error().message;
        EXPECT_TRUE(*written);
    }

    UserDefaults reread(file());
    EXPECT_EQ(reread.integerForKey(keys::installation), 1);
    EXPECT_EQ(reread.integerForKey(keys::previewThumbnail), 1);
    EXPECT_TRUE(reread.boolForKey(keys::autoFocus));
    for (const char* key : {keys::manualControlsFocusX, keys::manualControlsExposureX, keys::manualControlsWbX})
        EXPECT_EQ(reread.integerForKey(key), 150) << key;
    for (const char* key : {keys::manualControlsFocusY, keys::manualControlsExposureY, keys::manualControlsWbY})
        EXPECT_EQ(reread.integerForKey(key), 296) << key;

    // A fresh install: the limit and the control-centre start read as set, auto focus was written, every
    // other flag is off.
    EXPECT_EQ(readInteger(reread, keys::photosLimit), 3000);
    // Goes over every Bool and IntegerBool entry of the settings table, so a flag added to the
    // table is checked here too.
    for (const Entry& e : table()) {
        if (e.type != Type::Bool && e.type != Type::IntegerBool)
            continue;
        const bool on = std::string(e.key) == keys::isAutoOnFromControlCenter || std::string(e.key) == keys::autoFocus;
        EXPECT_EQ(readBool(reread, e.key), on) << e.key;
    }

    // The user changes a value; the next launch leaves it alone.
    reread.setBool(false, keys::autoFocus);
    reread.setInteger(10, keys::manualControlsFocusX);
    // Tablet bounds would put the focus box at 309 were anything written; the 10 still read shows
    // the second launch wrote nothing.
    auto again = writeFirstRunDefaults(reread, {768, 1024}, true);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);
    EXPECT_FALSE(reread.boolForKey(keys::autoFocus));
    EXPECT_EQ(reread.integerForKey(keys::manualControlsFocusX), 10);
}

}
