/*
 * Checks the settings snapshot record three ways: the defaults factory against a
 * default-constructed record, the reader on an empty defaults store, and the reader on a store
 * where each carried key is set. Each test compares whole records with EXPECT_EQ, so every field
 * that the factory or reader changes must also be set in `expected`, or the comparison fails. The
 * store-backed tests write their defaults file under the fixture's home, so each one starts from
 * an empty plist.
 */
#include "src/Classes/LockScreen/ZTSettingContext.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "tests/support/TempHome.h"

namespace ztsettingcontexttests {

// Adds nothing to TempHome; the store-backed tests use it for home(), where each defaults file is
// written.
class ZTSettingContextTest : public TempHome {};

// Only four fields differ from the plain record: rear resolution 3, autofocus on, capture at
// launch from the widget on, and a picture limit of 3000.
TEST(ZTSettingContext, DefaultValuesDifferFromThePlainRecordInFourFields)
{
    ZTSettingContext expected;
    expected.rearCamResolution = 3;
    expected.autoFocusEnabled = true;
    expected.captureAtLaunchFromWidgetEnabled = true;
    expected.pictureLimit = 3000;
    EXPECT_EQ(ZTSettingContext::withDefaultValues(), expected);

    // The constructor leaves numbers at zero and flags false, so any other default must come from
    // withDefaultValues.
    ZTSettingContext plain;
    EXPECT_EQ(plain.pictureLimit, 0);
    EXPECT_FALSE(plain.autoFocusEnabled);
}

TEST_F(ZTSettingContextTest, EmptyStoreGivesThePlainRecordButTheControlCentreStart)
{
    UserDefaults defaults(home() / "defaults.plist");
    ZTSettingContext expected;
    expected.captureAtLaunchFromWidgetEnabled = true;
    // With no keys stored, only the widget flag reads as true, so its missing-key default is true;
    // the second argument 0 goes to delayBetweenPics, which is 0 in the plain record anyway.
    EXPECT_EQ(ZTSettingContext::fromUserDefaults(defaults, 0), expected);
}

TEST_F(ZTSettingContextTest, FilledFromTheStoreAsItHoldsThem)
{
    UserDefaults defaults(home() / "defaults.plist");
    defaults.setInteger(1, keys::isLivePhotosOn);
    defaults.setInteger(1, keys::isRawPhotosOn);
    defaults.setInteger(1, keys::isPortraitModeOn);
    defaults.setInteger(4, keys::resolutionScale);
    defaults.setBool(true, keys::autoFocus);
    defaults.setBool(true, keys::stealthModeIsOn);
    defaults.setInteger(1, keys::defaultCamera);
    defaults.setInteger(2, keys::previewAspect);
    defaults.setInteger(5, keys::shootingMode);
    defaults.setBool(true, keys::orientLock);
    defaults.setInteger(3, keys::timer);
    // The grid is read from the key derived by settings::storageKey, not from the bare keys::grid.
    defaults.setBool(true, settings::storageKey(keys::grid));
    defaults.setBool(true, keys::isAutoOn);
    // A stored false overrides the widget flag's missing-key default of true.
    defaults.setBool(false, keys::isAutoOnFromControlCenter);
    defaults.setBool(true, keys::autoSave);
    defaults.setBool(true, keys::timestamps);
    defaults.setBool(true, keys::createFoldersIsOn);
    // A stored 0 is kept as 0 and is not replaced by the 3000 default.
    defaults.setInteger(0, keys::photosLimit);
    // Settings the snapshot does not carry.
    defaults.setInteger(1, keys::previewThumbnail);
    defaults.setBool(true, keys::isGPSOn);
    defaults.setBool(true, keys::manualControlsIsOn);
    defaults.setInteger(1, keys::isTurboModeOn);

    ZTSettingContext expected;
    expected.livePhotosEnabled = true;
    expected.rawPhotosEnabled = true;
    expected.portraitDepthEnabled = true;
    expected.rearCamResolution = 4;
    expected.autoFocusEnabled = true;
    expected.dimScreenModeEnabled = true;
    expected.defaultCameraIsRear = 1;   // the raw index: 1 is the front camera
    expected.previewAspect = 2;
    expected.shootingMode = 5;
    expected.lockOrientationEnabled = true;
    expected.timerSeconds = 3;   // the index, not seconds
    expected.gridEnabled = true;
    // This value comes from the caller's argument, not from the store.
    expected.delayBetweenPics = 0.25f;
    expected.captureAtLaunchEnabled = true;
    expected.captureAtLaunchFromWidgetEnabled = false;
    expected.autoSaveModeEnabled = true;
    expected.dateTimeEnabled = true;
    expected.createFolders = true;
    expected.pictureLimit = 0;   // as stored
    // 0.25 is passed as a double and lands in a float field; 0.25 is exact in both, so equality
    // holds.
    EXPECT_EQ(ZTSettingContext::fromUserDefaults(defaults, 0.25), expected);
}

}
