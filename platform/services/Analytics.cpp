#include "platform/services/Analytics.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/WallClock.h"
#include "platform/services/JsonWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char defaultEventsFile[] = "Library/Analytics/events.jsonl";

// One write to a file opened for appending, so lines written at once by several threads or processes never
// interleave.
Result<void> appendLine(const std::filesystem::path& file, const std::string& line)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Never waits on a pipe put in the file's place (no reader: the open fails at once).
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return makeError("Cannot open " + file.string() + ": " + std::strerror(errno));
    ssize_t written = ::write(fd, line.data(), line.size());
    int writeError = errno;
    ::close(fd);
    if (written != ssize_t(line.size()))
        return makeError("Cannot append to " + file.string() + ": " + std::strerror(writeError));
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
    if (events.is_absolute() || events.lexically_normal().string().starts_with(".."))
        return makeError("The analytics events file must lie inside the application's home: " + events.string());

    std::lock_guard lock(m_mutex);
    m_configured = true;
    m_enabled = settings["IS_ENABLED"].numberOr(1) != 0;
    m_appID = settings["APP_ID"].stringOr("");
    m_eventsFile = paths::home() / events.lexically_normal();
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
    return m_eventsFile;
}

void Analytics::logEvent(const std::string& name, const plist::Dict& parameters)
{
    for (const auto& [key, value] : parameters) {
        if (!value.isString() && !value.isNumber()) {
            zlog::warning("Analytics event ", name, " dropped: parameter ", key, " is neither a string nor a number");
            return;
        }
    }
    std::lock_guard lock(m_mutex);
    if (!m_configured) {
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
    if (Result<void> written = appendLine(m_eventsFile, *line + "\n"); !written)
        zlog::warning("Analytics event ", name, " lost: ", written.error().message);
}
