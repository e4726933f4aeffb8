/*
 * Writes the share marks to the standard user defaults and saves them at once; a failed save is
 * only logged as a warning.
 */
#include "src/Classes/Sharing/ShareCounters.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"

void sharecounters::markShared()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(4, keys::count2);
    defaults.setBool(true, "Shared");
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::warning("share counters not saved: ", saved.error().message);
}
