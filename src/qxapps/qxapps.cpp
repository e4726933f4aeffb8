/*
 * Keeps the list of other applications. updateApps checks whether a refresh is due and runs
 * startUpdate on a background queue. startUpdate fetches the XML, parses it with parseApps, stores
 * the list, the time and a flag in the defaults, then queues one downloadIcon per record. getApps
 * returns the stored list and seeds it from the bundled file when none exists. Icon paths are made
 * only for identifiers that pass links::isStoreIdentifier, and a cached icon is reported only when
 * a regular file is there.
 */
#include "src/qxapps/qxapps.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/ImageCodec.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "src/Classes/AppDelegate/ReviewPrompt.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char moreAppsKey[] = "MoreApps";
constexpr char lastUpdateKey[] = "LastUpdate";
constexpr char iconsUpdatedKey[] = "Key_UpdateIconsOnceOnVersionUpdate";
}

std::shared_ptr<qxapps> qxapps::sharedqxapps()
{
    // The shared instance is created once, so every caller uses the same server and icon folder.
    static const std::shared_ptr<qxapps> shared =
        std::make_shared<qxapps>(MakerServer::fromAppInfo(), paths::documents());
    return shared;
}

bool qxapps::isRefreshDue(const UserDefaults& settings, double now)
{
    // The flag is set only by a successful startUpdate, so until then every check is due.
    if (!settings.boolForKey(iconsUpdatedKey))
        return true;
    std::optional<plist::Value> last = settings.objectForKey(lastUpdateKey);
    if (!last || !last->isDate())
        return true;
    // A refresh is due when the period has passed. For example, a last refresh at 1,000,000 s is
    // due at 1,604,800 s or later; the exact boundary counts as due.
    return last->datePtr()->secondsSince1970 + refreshPeriod <= now;
}

void qxapps::updateApps()
{
    if (!isRefreshDue(defaults(), reviewprompt::currentTime()))
        return;
    // shared_from_this keeps the object alive while the task waits, and requires the object to be
    // owned by a shared_ptr.
    dispatch::globalQueue(dispatch::Priority::Background).async([self = shared_from_this()] { self->startUpdate(); });
}

void qxapps::startUpdate()
{
    // The query passes this application's own store identifier as "exc".
    net::HttpRequest request = m_server.request("/apps.php", {{"exc", AppInfo::main().appStoreIdentifier()}});
    Result<net::HttpResponse> answer = net::HttpClient::shared().send(request);
    // Any failed or non-200 answer leaves the stored list, the time and the flag as they were, so
    // the next check is still due.
    if (!answer || answer->status != 200) {
        zlog::info("Other applications: no list from the server");
        return;
    }
    const std::string text = answer->bodyText();
    if (!utf8::isValid(text)) {
        zlog::warning("Other applications: the answer is not UTF-8 text");
        return;
    }
    const plist::Array list = parseApps(text);
    // An empty parse also stores nothing, so the flag stays unset and the next launch tries again.
    if (list.empty())
        return;
    // The list, time and flag are written and synchronised before any icon download is queued.
    defaults().setObject(list, moreAppsKey);
    defaults().setObject(plist::Date{reviewprompt::currentTime()}, lastUpdateKey);
    defaults().setBool(true, iconsUpdatedKey);
    synchronizeDefaults("Other applications");
    for (const plist::Value& record : list)
        dispatch::globalQueue(dispatch::Priority::Background)
            .async(
                [self = shared_from_this(), appleID = record["appleid"].stringOr("")] { self->downloadIcon(appleID); });
}

void qxapps::downloadIcon(const std::string& appleID)
{
    const std::optional<std::filesystem::path> file = iconFile(appleID);
    if (!file)
        return;
    net::HttpRequest request = m_server.request("/icons/" + appleID + ".png");
    request.maxBodyBytes = maxIconBytes;
    Result<net::HttpResponse> answer = net::HttpClient::shared().send(request);
    // The body must decode as an image. If it does not, the previously cached file is left in
    // place.
    if (!answer || answer->status != 200 || !imagecodec::decode(answer->body)) {
        zlog::info("Other applications: no icon for ", appleID, "; a cached one stays");
        return;
    }
    (void)beneath::makeOwnFolder(m_iconFolder);   // a folder that cannot be made fails the write
    // The atomic write means readers see either the old icon or the new one, never a partial file.
    if (Result<void> written = files::writeAtomically(*file, answer->body); !written)
        zlog::error("Other applications: icon not saved: ", written.error().message);
}

plist::Array qxapps::getApps()
{
    // A stored value is used only when it is an array; anything else falls through to the bundled
    // list.
    if (std::optional<plist::Value> stored = defaults().objectForKey(moreAppsKey); stored && stored->isArray())
        return *stored->arrayPtr();
    const std::optional<std::filesystem::path> bundled = Bundle::main().pathForResource("qxapps", "plist");
    if (!bundled)
        return {};
    // The bundled file is read with the kRecordFileBytes size limit.
    Result<plist::Value> list = plist::readFile(*bundled, plist::kRecordFileBytes);
    if (!list || !list->isArray()) {
        zlog::error("The bundled list of other applications cannot be read");
        return {};
    }
    // Storing the bundled list means later calls return it from the defaults without reading the
    // bundle again.
    defaults().setObject(*list, moreAppsKey);
    synchronizeDefaults("Other applications");
    return *list->arrayPtr();
}

std::optional<std::filesystem::path> qxapps::iconFile(const std::string& appleID) const
{
    return iconFileIn(m_iconFolder, appleID);
}

std::optional<std::filesystem::path> qxapps::iconFileIn(const std::filesystem::path& folder, const std::string& appleID)
{
    // Only identifiers that pass the check become file names; any other value gives no path.
    if (!links::isStoreIdentifier(appleID))
        return std::nullopt;
    return folder / (appleID + "@2x.png");
}

std::optional<std::filesystem::path> qxapps::getAppIcon(const std::string& appleID) const
{
    return cachedIconIn(m_iconFolder, appleID);
}

std::optional<std::filesystem::path> qxapps::cachedIconIn(const std::filesystem::path& folder,
                                                          const std::string& appleID)
{
    std::optional<std::filesystem::path> file = iconFileIn(folder, appleID);
    // Without a path, a made-up error stands in for the status, so the check below reports no
    // icon.
    const Result<struct stat> status = file ? beneath::status(*file) : Result<struct stat>(makeError("none"));
    // Only a regular file counts; a missing entry or a directory of that name gives none.
    if (!status || !S_ISREG(status->st_mode))
        return std::nullopt;
    return file;
}

std::optional<std::string> qxapps::cachedIconPath(const std::string& appleID)
{
    // This uses the Documents path directly, which is the same folder the shared instance is built
    // with.
    std::optional<std::filesystem::path> file = cachedIconIn(paths::documents(), appleID);
    return file ? std::optional<std::string>(file->string()) : std::nullopt;
}
