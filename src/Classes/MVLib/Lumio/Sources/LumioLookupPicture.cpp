/*
 * Loads a named lookup picture from the main bundle. It logs each failing file name only once and
 * answers null instead of stopping.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioLookupPicture.h"

#include <mutex>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

namespace {

void logOnce(const std::string& fileName, const std::string& message)
{
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard lock(mutex);
    // Only the first failure for a file name logs; later ones stay silent, even with another
    // message.
    if (logged.insert(fileName).second)
        zlog::error(message, " (", fileName, " is missing or unreadable; the lookup stage is left out)");
}

}

std::shared_ptr<LumioPicture> lumioLookupPicture(const std::string& fileName, const std::string& missingMessage)
{
    const std::filesystem::path name(fileName);
    std::optional<std::filesystem::path> path = Bundle::main().pathForResource(
        name.stem().string(), name.extension().string().substr(name.extension().empty() ? 0 : 1));
    if (!path) {
        logOnce(fileName, missingMessage);
        return nullptr;
    }
    Result<std::shared_ptr<LumioPicture>> picture = LumioPicture::withContentsOfURL(*path);
    if (!picture) {
        logOnce(fileName, missingMessage + ": " + picture.error().message);
        return nullptr;
    }
    return *picture;
}
