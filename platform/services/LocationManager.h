#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/services/Location.h"
#include "platform/services/LocationSimulation.h"
#include <functional>

namespace dispatch {
class Timer;
}

namespace services {

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>&) {}
    virtual void locationManagerDidFailWithError(LocationManager&, const Error&) {}
    virtual void locationManagerDidChangeAuthorization(LocationManager&) {}
};

// The platform's location manager over LocationSimulation. Delegate calls come on the main queue. Updates
// asked for before the user has answered start once the answer allows them; a refusal is reported as the
// error Denied.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager();

    static LocationAuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);
    double desiredAccuracy() const;
    void setDesiredAccuracy(double metres);
    double distanceFilter() const;
    void setDistanceFilter(double metres);

    // Asks the user once, while undecided; the answer comes on the main queue.
    void requestWhenInUseAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const;
    // The last fix delivered, if any.
    std::optional<Location> location() const;

private:
    friend class LocationSimulation;
    LocationManager() = default;
    void authorizationChanged();
    void beginUpdates();
    void deliverPoint(size_t index, uint64_t run);
    void scheduleNext(size_t index, uint64_t run);
    void callDelegate(std::function<void(LocationManagerDelegate&)> call);

    mutable std::mutex m_mutex;   // guards everything below
    std::weak_ptr<LocationManagerDelegate> m_delegate;
    double m_desiredAccuracy = 10;
    double m_distanceFilter = -1;
    bool m_wantsUpdates = false;
    bool m_updating = false;
    uint64_t m_run = 0;          // bumped by each start and stop, so old timers do nothing
    double m_runStart = 0;       // run loop time of the start
    double m_runStartDate = 0;   // seconds since 1970 at the start
    std::vector<LocationSimulation::TrackPoint> m_track;
    std::shared_ptr<dispatch::Timer> m_timer;
    std::optional<Location> m_location;
};

}
