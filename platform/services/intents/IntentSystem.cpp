/*
 * Hands camera capture requests from one process to another through files. run performs any intent
 * and, for a camera capture intent, then writes a request file into a shared folder, named by the
 * time and a UUID. takeCaptureExtensionRequests lists that folder, reads the requests oldest first
 * and removes each file as it goes.
 */
#include "platform/services/intents/IntentSystem.h"

#include "platform/foundation/Beneath.h"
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
    if (Result<void> made = beneath::makeOwnFolder(requestsFolder()); !made)
        return makeError("cannot keep the request to open the capture extension: " + made.error().message,
                         made.error().code);
    // Named by the time asked, so the oldest request sorts first.
    const int64_t now = microsecondsSince1970();
    char stamp[32];
    // Zero-padding to 20 digits makes name order match time order: 123456789 becomes
    // "00000000000123456789", which sorts before "00000000001000000000". The UUID after the stamp
    // keeps two requests from the same microsecond apart.
    std::snprintf(stamp, sizeof stamp, "%020lld", static_cast<long long>(now));
    plist::Dict request;
    request[titleKey] = plist::Value(title);
    return plist::writeFile(requestsFolder() / (std::string(stamp) + "-" + newUUIDString() + ".plist"),
                            plist::Value(request), plist::Format::Binary);
}

}

Result<void> run(AppIntent& intent)
{
    // perform's result is not looked at; the request file is written only after perform returns.
    intent.perform();
    if (dynamic_cast<CameraCaptureIntent*>(&intent))
        return requestCaptureExtension(intent.title());
    return {};
}

Result<std::vector<std::string>> takeCaptureExtensionRequests()
{
    std::vector<std::filesystem::path> files;
    Result<std::vector<beneath::Entry>> entries = beneath::list(requestsFolder());
    // A folder that does not exist yet means no request was ever made, so it gives an empty list;
    // any other listing failure is returned.
    if (!entries && entries.error().code != ENOENT)
        return makeError("cannot read the capture extension requests: " + entries.error().message,
                         entries.error().code);
    for (const beneath::Entry& entry : entries.valueOr({}))
        if (std::filesystem::path(entry.name).extension() == ".plist" && entry.isRegularFile())
            files.push_back(requestsFolder() / entry.name);
    std::sort(files.begin(), files.end());
    std::vector<std::string> titles;
    for (const std::filesystem::path& file : files) {
        Result<plist::Value> read = plist::readFile(file, plist::kRecordFileBytes);
        (void)beneath::remove(file);
        // Each file is removed whether or not it read. An unreadable file, or one without a title,
        // still adds an empty string, so the number of titles matches the number of requests
        // taken.
        titles.push_back(read ? (*read)[titleKey].stringOr("") : std::string());
    }
    return titles;
}

}
