#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/services/Location.h"

namespace services {

class LocationManager;

// Where the simulated phone is and what the user allows. From the environment at first use:
// $ZENTRIX_LOCATION ("latitude,longitude[,altitude]"), $ZENTRIX_LOCATION_TRACK (a property-list file: an array
// of dictionaries with "time" in seconds from the start of updates, "latitude", "longitude" and optionally
// "altitude"), $ZENTRIX_LOCATION_ACCESS ("whenInUse", "always", "denied", "restricted", or "notDetermined",
// the default, which asks and is granted when in use). Tests set the same things directly.
class LocationSimulation {
public:
    struct TrackPoint {
        double time = 0;   // seconds after updates start, on the run loop's clock
        Coordinate coordinate;
        double altitude = 0;
    };

    static LocationSimulation& instance();

    LocationAuthorizationStatus authorizationStatus();
    // Every live manager's delegate hears of the change on the main queue.
    void setAuthorizationStatus(LocationAuthorizationStatus status);
    void setAnswerWhenAsked(LocationAuthorizationStatus answer);
    LocationAuthorizationStatus answerWhenAsked();
    bool locationServicesEnabled();
    void setLocationServicesEnabled(bool enabled);

    // One place that does not change; clears any track.
    void setPosition(Coordinate coordinate, double altitude = 0);
    // A path followed from each start of updates; the phone stays at its last point. An empty track and no
    // position: no fix is ever delivered.
    void setTrack(std::vector<TrackPoint> track);
    std::vector<TrackPoint> track();
    Result<void> loadTrack(const std::filesystem::path& path);

    // Back to the environment's settings.
    void reset();

private:
    friend class LocationManager;
    LocationSimulation() = default;
    void loadLocked();
    void registerManager(const std::shared_ptr<LocationManager>& manager);
    std::vector<std::shared_ptr<LocationManager>> managers();

    std::mutex m_mutex;   // guards everything below
    bool m_loaded = false;
    LocationAuthorizationStatus m_status = LocationAuthorizationStatus::NotDetermined;
    LocationAuthorizationStatus m_answer = LocationAuthorizationStatus::AuthorizedWhenInUse;
    bool m_servicesEnabled = true;
    std::vector<TrackPoint> m_track;
    std::vector<std::weak_ptr<LocationManager>> m_managers;
};

}
