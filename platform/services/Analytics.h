#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

// The analytics client. Configured once from the service configuration file (a property list: "IS_ENABLED",
// "EVENTS_FILE" relative to the application's home, "APP_ID"); each event is then appended to the events file
// as one JSON object a line: {"app":..., "time":..., "event":..., "parameters":{...}}. Nothing is read back. The file
// and its folders are reached inside the home only: a link on the way is refused, never followed out of it.
class Analytics {
public:
    static Analytics& shared();

    // The bundle's "AnalyticsService.plist".
    Result<void> configure();
    Result<void> configure(const std::filesystem::path& configurationFile);
    bool isConfigured() const;
    std::filesystem::path eventsFile() const;

    // Parameters are strings or numbers. An event sent before the configuration, or while disabled, is dropped;
    // a parameter JSON cannot carry drops the event with a log line.
    void logEvent(const std::string& name, const plist::Dict& parameters = {});

    static constexpr char configurationResource[] = "AnalyticsService";

private:
    mutable std::mutex m_mutex;   // guards everything below: events come from every queue
    bool m_configured = false;
    bool m_enabled = false;
    std::string m_appID;
    std::filesystem::path m_home;
    std::filesystem::path m_eventsFile;   // relative to the home
    bool m_warnedUnconfigured = false;
    // Events the file could not take, by their cause's code: the first of each cause is told, the others counted
    // and told once the file takes events again.
    struct Loss {
        std::string cause;
        size_t untold = 0;
    };
    std::map<int, Loss> m_losses;
    void tellLossesLocked();
};
