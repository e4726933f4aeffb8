#pragma once
#include "platform/foundation/PlistValue.h"
#include "src/Classes/MakerServer/MakerServer.h"
#include "src/Classes/MakerServer/OtherAppsUpdater.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class UserDefaults;

// The maker's other applications (qxapps) that the Settings and More screens list: read weekly as XML from the
// maker's server, kept in the settings under "MoreApps", their icons cached as "<store id>@2x.png" in the
// Documents folder. The bundled "qxapps.plist" stands in until a first refresh succeeds.
class qxapps : public OtherAppsUpdater, public std::enable_shared_from_this<qxapps> {
public:
    static constexpr double refreshPeriod = 604800;   // a week
    static constexpr size_t maxListBytes = MakerServer::maxAnswerBytes;
    static constexpr size_t maxIconBytes = 1024 * 1024;

    qxapps(MakerServer server, std::filesystem::path iconFolder)
        : m_server(std::move(server)), m_iconFolder(std::move(iconFolder))
    {
    }
    // The process's list, on the maker's server of the settings, with its icons in Documents.
    static std::shared_ptr<qxapps> sharedqxapps();

    // Starts a refresh in the background when one is due; returns at once.
    void updateApps() override;
    // Due a week after the last refresh, and at every launch until one has succeeded.
    static bool isRefreshDue(const UserDefaults& defaults, double now);

    // The refresh itself, blocking: fetch, parse, store, and start one icon download per application. A missing,
    // failed or empty answer changes nothing.
    void startUpdate();
    // Fetches one icon, blocking; a good answer replaces the cached file, anything else leaves it.
    void downloadIcon(const std::string& appleID);

    // The records of an answer's "app" elements, sorted by priority. Records whose store identifier is not a
    // plain number are dropped (with a log line): it names a file and goes into addresses. An unreadable
    // document gives none.
    static plist::Array parseApps(const std::string& xml);
    // How the server's numbers read: leading blanks, a sign, digits up to the first other character, clamped to
    // 32 bits; no digits give 0.
    static int32_t parseInteger(const std::string& text);

    // The stored list, seeded once from the bundled one; empty when neither exists.
    static plist::Array getApps();
    // The cached icon file of an application, when there is one.
    std::optional<std::filesystem::path> getAppIcon(const std::string& appleID) const;
    // The cached icon in the home's Documents, as the screens' rows ask for it.
    static std::optional<std::string> cachedIconPath(const std::string& appleID);
    // Where the icon of a valid store identifier is cached; none for any other value.
    std::optional<std::filesystem::path> iconFile(const std::string& appleID) const;

private:
    static std::optional<std::filesystem::path> iconFileIn(const std::filesystem::path& folder,
                                                           const std::string& appleID);
    static std::optional<std::filesystem::path> cachedIconIn(const std::filesystem::path& folder,
                                                             const std::string& appleID);

    MakerServer m_server;
    std::filesystem::path m_iconFolder;
};
