#include "platform/services/intents/IntentSystem.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/WallClock.h"

#include <algorithm>
#include <cstdio>

namespace intentsystem {

namespace {

constexpr const char* titleKey = "intent";

std::filesystem::path requestsFolder() { return paths::library() / "SystemServices" / "CaptureExtensionRequests"; }

Result<void> requestCaptureExtension(const std::string& title)
{
    std::error_code error;
    std::filesystem::create_directories(requestsFolder(), error);
    if (error)
        return makeError("cannot keep the request to open the capture extension: " + error.message());
    // Named by the time asked, so the oldest request sorts first.
    const int64_t now = microsecondsSince1970();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(now));
    plist::Dict request;
    request[titleKey] = plist::Value(title);
    return plist::writeFile(requestsFolder() / (std::string(stamp) + "-" + newUUIDString() + ".plist"),
                            plist::Value(request), plist::Format::Binary);
}

}

Result<void> run(AppIntent& intent)
{
    intent.perform();
    if (dynamic_cast<CameraCaptureIntent*>(&intent))
        return requestCaptureExtension(intent.title());
    return {};
}

Result<std::vector<std::string>> takeCaptureExtensionRequests()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(requestsFolder(), error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".plist")
            files.push_back(it->path());
    if (error && error != std::errc::no_such_file_or_directory)
        return makeError("cannot read the capture extension requests: " + error.message());
    std::sort(files.begin(), files.end());
    std::vector<std::string> titles;
    for (const std::filesystem::path& file : files) {
        Result<plist::Value> read = plist::readFile(file, plist::kRecordFileBytes);
        std::filesystem::remove(file, error);
        titles.push_back(read ? (*read)[titleKey].stringOr("") : std::string());
    }
    return titles;
}

}
