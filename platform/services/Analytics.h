#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <mutex>
#include <string>

// The analytics client. Configured once from the service configuration file (a property list: "IS_ENABLED",
// "EVENTS_FILE" relative to the application's home, "APP_ID"); each event is then appended to the events file
// as one JSON object a line: {"app":..., "time":..., "event":..., "parameters":{...}}. Nothing is read back.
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
    std::filesystem::path m_eventsFile;
    bool m_warnedUnconfigured = false;
};
