/*
 * Writes analytics events as JSON lines into a file under the application's home. configure reads
 * the settings property list, checks that the events path is relative and stays inside the home,
 * and stores the settings under the mutex. logEvent then checks the parameters, serialises each
 * event and appends it in one write through appendLine. Failed writes are grouped by error code in
 * m_losses: the first of each cause is logged, and later ones are counted and reported by
 * tellLossesLocked after the next successful write.
 */
#include "platform/services/Analytics.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/WallClock.h"
#include "platform/services/JsonWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char defaultEventsFile[] = "Library/Analytics/events.jsonl";

// One write to a file opened for appending, so lines written at once by several threads or processes never
// interleave. The file and the folders up to it are opened inside the home only, never through a link.
Result<void> appendLine(const std::filesystem::path& home, const std::filesystem::path& relative,
                        const std::string& line)
{
    (void)beneath::makeFolders(home);   // a home not made yet is made; a failure shows in the open
    Result<files::FileDescriptor> opened = files::openForAppendingWithin(home, relative);
    if (!opened)
        return opened.error();
    const ssize_t written = ::write(opened->get(), line.data(), line.size());
    // A short write sets no errno, so it is reported as EIO; only a failed write's errno is kept.
    const int error = written < 0 ? errno : EIO;
    if (written != ssize_t(line.size()))
        return makeError("Cannot append to " + (home / relative).string() + ": " + std::strerror(error), error);
    return {};
}

}

Analytics& Analytics::shared()
{
    static Analytics analytics;
    return analytics;
}

Result<void> Analytics::configure()
{
    auto file = Bundle::main().pathForResource(configurationResource, "plist");
    if (!file)
        return makeError(std::string("The service configuration file ") + configurationResource + ".plist is missing");
    return configure(*file);
}

Result<void> Analytics::configure(const std::filesystem::path& configurationFile)
{
    Result<plist::Value> configuration = plist::readFile(configurationFile, plist::kRecordFileBytes);
    if (!configuration)
        return configuration.error();
    if (!configuration->isDict())
        return makeError(configurationFile.string() + " holds no dictionary");
    const plist::Value& settings = *configuration;

    std::filesystem::path events = settings["EVENTS_FILE"].stringOr(defaultEventsFile);
    // Checked before any state changes: an absolute path, or one whose normal form climbs out
    // (a/../../x becomes ../x), fails and leaves the earlier settings in place.
    if (events.is_absolute() || events.lexically_normal().string().starts_with(".."))
        return makeError("The analytics events file must lie inside the application's home: " + events.string());

    // Reconfiguring replaces every setting and forgets the recorded losses along with their untold
    // counts.
    std::lock_guard lock(m_mutex);
    m_configured = true;
    m_enabled = settings["IS_ENABLED"].numberOr(1) != 0;
    m_appID = settings["APP_ID"].stringOr("");
    m_home = paths::home();
    m_eventsFile = events.lexically_normal();
    m_losses.clear();
    return {};
}

bool Analytics::isConfigured() const
{
    std::lock_guard lock(m_mutex);
    return m_configured;
}

std::filesystem::path Analytics::eventsFile() const
{
    std::lock_guard lock(m_mutex);
    return m_eventsFile.empty() ? m_eventsFile : m_home / m_eventsFile;
}

void Analytics::logEvent(const std::string& name, const plist::Dict& parameters)
{
    // Checked before taking the lock; a single bad value drops the whole event.
    for (const auto& [key, value] : parameters) {
        if (!value.isString() && !value.isNumber()) {
            zlog::warning("Analytics event ", name, " dropped: parameter ", key, " is neither a string nor a number");
            return;
        }
    }
    std::lock_guard lock(m_mutex);
    if (!m_configured) {
        // Only the first event dropped this way logs the warning, since the flag is never cleared;
        // later ones drop silently.
        if (!m_warnedUnconfigured)
            zlog::warning("Analytics events are dropped until the service is configured");
        m_warnedUnconfigured = true;
        return;
    }
    if (!m_enabled)
        return;

    const double now = secondsSince1970();
    Result<std::string> line =
        json::write(plist::Dict{{"app", m_appID}, {"time", now}, {"event", name}, {"parameters", parameters}});
    if (!line) {
        zlog::warning("Analytics event ", name, " dropped: ", line.error().message);
        return;
    }
    Result<void> written = appendLine(m_home, m_eventsFile, *line + "\n");
    if (written) {
        // Counted losses are told only after a successful write, with the lock still held.
        tellLossesLocked();
        return;
    }
    // One line a cause, not one an event: a file that cannot take events loses every one of them.
    Loss& loss = m_losses[written.error().code];
    // A cause already recorded is only counted, even after the file has taken events again; its
    // count is told at the next successful write.
    if (loss.cause.empty()) {
        loss.cause = written.error().message;
        zlog::warning("Analytics event ", name, " lost: ", loss.cause,
                      "; further events lost for the same cause are counted, and told once the file takes events");
    } else {
        ++loss.untold;
    }
}

void Analytics::tellLossesLocked()
{
    for (auto& [code, loss] : m_losses) {
        if (loss.untold > 0)
            zlog::warning(loss.untold,
                          " more analytics events were lost before the events file took them again: ", loss.cause);
        loss.untold = 0;
    }
}
