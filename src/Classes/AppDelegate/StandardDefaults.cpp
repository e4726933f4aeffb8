/*
 * Synchronizes a settings store and logs any failure under the caller's label.
 */
#include "src/Classes/AppDelegate/StandardDefaults.h"

#include "platform/foundation/Log.h"

void synchronizeDefaults(const char* what, UserDefaults& store)
{
    if (Result<void> saved = store.synchronize(); !saved)
        zlog::error(what, " not saved: ", saved.error().message);
}
