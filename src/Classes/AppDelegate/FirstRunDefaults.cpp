/*
 * Seeds user defaults on the first launch from the settings table. For each entry it writes
 * nothing, writes its fixed first-run value under its storage key, or writes one coordinate of the
 * manual-control box computed from the screen size.
 */
#include "src/Classes/AppDelegate/FirstRunDefaults.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

#include <cmath>
#include <utility>

namespace settings {

Point firstManualControlBoxPosition(Size screenBounds, bool isTablet)
{
    // After the swap the width is the shorter side, so the result does not depend on orientation.
    // Example: a 390 by 844 phone gives (157, 384).
    if (screenBounds.width > screenBounds.height)
        std::swap(screenBounds.width, screenBounds.height);
    const double inset = isTablet ? 75 : 37.5;
    return {std::trunc(screenBounds.width / 2 - inset), std::trunc(screenBounds.height / 2 - inset)};
}

Result<bool> writeFirstRunDefaults(UserDefaults& defaults, Size screenBounds, bool isTablet)
{
    if (readInteger(defaults, keys::installation) != 0)
        return false;

    zlog::info("Setting Large thumbnails as default");
    const Point box = firstManualControlBoxPosition(screenBounds, isTablet);
    for (const Entry& e : table()) {
        switch (e.firstRun) {
        case FirstRun::None: break;
        case FirstRun::Value: defaults.setObject(e.firstRunValue, storageKey(e.key)); break;
        // Box coordinates are stored under e.key itself, not under storageKey(e.key) as Value
        // entries are.
        case FirstRun::ManualControlBoxX: defaults.setInteger(int64_t(box.x), e.key); break;
        case FirstRun::ManualControlBoxY: defaults.setInteger(int64_t(box.y), e.key); break;
        }
    }
    if (Result<void> saved = defaults.synchronize(); !saved)
        return saved.error();
    return true;
}

}
