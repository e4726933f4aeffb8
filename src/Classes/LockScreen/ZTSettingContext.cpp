/*
 * Builds the settings record in two ways: a fixed set of defaults for when nothing stored can be
 * read, and a snapshot read key by key from the user defaults plus the delay between shots that
 * the caller passes in. Any field that neither function sets stays at its value-initialised 0 or
 * false.
 */
#include "src/Classes/LockScreen/ZTSettingContext.h"

#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

ZTSettingContext ZTSettingContext::withDefaultValues()
{
    // Only four fields differ from a value-initialised record, so the camera side, the timer, the
    // aspect and the other settings all start at 0 or false.
    ZTSettingContext context;
    context.rearCamResolution = 3;
    context.autoFocusEnabled = true;
    context.captureAtLaunchFromWidgetEnabled = true;
    // Here the limit is the settings table's default itself, not the 0 that stands for it in the
    // stored form.
    context.pictureLimit = settings::defaultPhotosLimit;
    return context;
}

ZTSettingContext ZTSettingContext::fromUserDefaults(const UserDefaults& defaults, double delayBetweenCaptures)
{
    using settings::readBool;
    using settings::readInteger;

    ZTSettingContext context;
    context.livePhotosEnabled = readBool(defaults, keys::isLivePhotosOn);
    context.rawPhotosEnabled = readBool(defaults, keys::isRawPhotosOn);
    context.portraitDepthEnabled = readBool(defaults, keys::isPortraitModeOn);
    context.rearCamResolution = readInteger(defaults, keys::resolutionScale);
    context.autoFocusEnabled = readBool(defaults, keys::autoFocus);
    context.dimScreenModeEnabled = readBool(defaults, keys::stealthModeIsOn);
    context.defaultCameraIsRear = readInteger(defaults, keys::defaultCamera);
    context.previewAspect = readInteger(defaults, keys::previewAspect);
    context.shootingMode = readInteger(defaults, keys::shootingMode);
    context.lockOrientationEnabled = readBool(defaults, keys::orientLock);
    context.timerSeconds = readInteger(defaults, keys::timer);
    context.gridEnabled = readBool(defaults, keys::grid);
    // The delay does not come from the defaults. It is the caller's value, narrowed from double to
    // float.
    context.delayBetweenPics = float(delayBetweenCaptures);
    context.captureAtLaunchEnabled = readBool(defaults, keys::isAutoOn);
    context.captureAtLaunchFromWidgetEnabled = readBool(defaults, keys::isAutoOnFromControlCenter);
    context.autoSaveModeEnabled = readBool(defaults, keys::autoSave);
    context.dateTimeEnabled = readBool(defaults, keys::timestamps);
    context.createFolders = readBool(defaults, keys::createFoldersIsOn);
    // As stored, a limit that cannot be (below 1) as none: the reader on the other side takes 0 for the default
    // limit itself.
    const int64_t limit = defaults.integerForKey(keys::photosLimit);
    // For example, a stored -3 or 0 both become 0, and 250 stays 250.
    context.pictureLimit = limit > 0 ? limit : 0;
    return context;
}
