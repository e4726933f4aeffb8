/*
 * Looks up a picture by name under the main bundle's resource path, first as given, then with
 * ".png". Each decoded picture is kept in a process-wide map behind a mutex, and the lock is held
 * through the disk read.
 */
#include "platform/ui/drawing/ImageNamed.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <map>
#include <mutex>

namespace ui {

Image imageNamed(const std::string& name)
{
    static std::mutex mutex;   // guards the cache: pictures are looked up from any thread
    static std::map<std::string, Image> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    const auto& root = Bundle::main().resourcePath();
    for (const std::string& candidate : {name, name + ".png"}) {
        auto path = root / candidate;
        if (candidate.empty() || !std::filesystem::is_regular_file(path))
            continue;
        auto image = Image::withContentsOfFile(path);
        // A file that exists but fails to decode ends the lookup with a null picture instead of
        // trying the other name. Misses and failures are not cached, so a later call reads the
        // disk again.
        if (!image) {
            zlog::warning("picture ", candidate, " does not decode: ", image.error().message);
            return {};
        }
        cache[name] = *image;
        return *image;
    }
    return {};
}

}
