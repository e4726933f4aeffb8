#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/services/LocationManager.h"

// The capture screen's GPS: started for runs when the GPS setting is on, stopped when they end, and the last
// fix kept for tagging photos. Main thread.
class CaptureLocation : public services::LocationManagerDelegate, public std::enable_shared_from_this<CaptureLocation> {
public:
    // GPS started at launch stops after `launchDuration` on the run loop's clock.
    static std::shared_ptr<CaptureLocation> create(double launchDuration);

    void startUpdating();
    void stopUpdating();
    const std::optional<services::Location>& lastLocation() const { return m_last; }
    const std::shared_ptr<services::LocationManager>& manager() const { return m_manager; }

    void locationManagerDidUpdateLocations(services::LocationManager&,
                                           const std::vector<services::Location>& locations) override;
    void locationManagerDidFailWithError(services::LocationManager&, const Error& error) override;

private:
    std::shared_ptr<services::LocationManager> m_manager = services::LocationManager::create();
    std::optional<services::Location> m_last;
};
