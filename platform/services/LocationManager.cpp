/*
 * Replays the shared simulation's track as location fixes for each manager. A start checks the
 * simulation's authorization; when it allows updates, the manager copies the track and delivers
 * its points in order at their times, each through a timer or, when already due, a main-queue
 * block, and hands each fix to the delegate. A run counter, bumped by every begin and stop, lets
 * timers and blocks from an earlier run see that they are stale and do nothing. Other delegate
 * calls hop to the main queue through callDelegate. All state sits under m_mutex, which is
 * released before any delegate call or restart.
 */
#include "platform/services/LocationManager.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WallClock.h"

namespace services {

namespace {

// Only the two authorized statuses let updates run; callers handle NotDetermined before asking, so
// here Denied and Restricted are the refusals.
bool allows(LocationAuthorizationStatus status)
{
    return status == LocationAuthorizationStatus::AuthorizedAlways
        || status == LocationAuthorizationStatus::AuthorizedWhenInUse;
}

}

std::shared_ptr<LocationManager> LocationManager::create()
{
    // The constructor is private, so make_shared cannot reach it. Registering lets a status change
    // in the simulation reach this manager; the simulation keeps only a weak pointer.
    std::shared_ptr<LocationManager> manager(new LocationManager());
    LocationSimulation::instance().registerManager(manager);
    return manager;
}

LocationManager::~LocationManager()
{
    // Cancels a pending delivery; the timer's callback also holds only a weak pointer, so it
    // cannot outlive or revive the manager.
    if (m_timer)
        m_timer->invalidate();
}

LocationAuthorizationStatus LocationManager::authorizationStatus()
{
    return LocationSimulation::instance().authorizationStatus();
}

bool LocationManager::locationServicesEnabled() { return LocationSimulation::instance().locationServicesEnabled(); }

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

double LocationManager::desiredAccuracy() const
{
    std::lock_guard lock(m_mutex);
    return m_desiredAccuracy;
}

void LocationManager::setDesiredAccuracy(double metres)
{
    std::lock_guard lock(m_mutex);
    m_desiredAccuracy = metres;
}

double LocationManager::distanceFilter() const
{
    std::lock_guard lock(m_mutex);
    return m_distanceFilter;
}

void LocationManager::setDistanceFilter(double metres)
{
    std::lock_guard lock(m_mutex);
    m_distanceFilter = metres;
}

void LocationManager::callDelegate(std::function<void(LocationManagerDelegate&)> call)
{
    // A queued call holds only weak references, so it neither keeps the manager alive nor runs
    // once it or its delegate is gone. The call runs after the mutex is released, so a delegate
    // may call back into the manager without deadlocking.
    std::weak_ptr<LocationManager> weak = weak_from_this();
    dispatch::mainQueue().async([weak, call = std::move(call)] {
        auto self = weak.lock();
        if (!self)
            return;
        std::shared_ptr<LocationManagerDelegate> delegate;
        {
            std::lock_guard lock(self->m_mutex);
            delegate = self->m_delegate.lock();
        }
        if (delegate)
            call(*delegate);
    });
}

void LocationManager::requestWhenInUseAuthorization()
{
    auto& simulation = LocationSimulation::instance();
    // Only an undecided status prompts. The block checks again because another status change may
    // land before it runs; setAuthorizationStatus then tells every live manager.
    if (simulation.authorizationStatus() != LocationAuthorizationStatus::NotDetermined)
        return;
    // The user answers the prompt a moment later.
    dispatch::mainQueue().async([] {
        auto& simulation = LocationSimulation::instance();
        if (simulation.authorizationStatus() == LocationAuthorizationStatus::NotDetermined)
            simulation.setAuthorizationStatus(simulation.answerWhenAsked());
    });
}

void LocationManager::authorizationChanged()
{
    // Reached for every registered manager after a status change. Updates asked for while
    // undecided leave m_wantsUpdates set but m_updating clear; they are retried here, and
    // startUpdatingLocation then either begins them or reports Denied.
    callDelegate([this](LocationManagerDelegate& delegate) { delegate.locationManagerDidChangeAuthorization(*this); });
    bool start;
    {
        std::lock_guard lock(m_mutex);
        start = m_wantsUpdates && !m_updating;
    }
    if (start)
        startUpdatingLocation();
}

void LocationManager::startUpdatingLocation()
{
    auto& simulation = LocationSimulation::instance();
    const LocationAuthorizationStatus status = simulation.authorizationStatus();
    {
        std::lock_guard lock(m_mutex);
        m_wantsUpdates = true;
        // m_wantsUpdates stays set on this early return, so authorizationChanged can start the
        // updates once the user answers.
        if (m_updating || status == LocationAuthorizationStatus::NotDetermined)
            return;   // already running, or waiting for the user's answer
    }
    // Denied, Restricted, or services switched off: the wish is cleared so a later status change
    // does not restart updates, and the failure reaches the delegate on the main queue with code
    // locationerror::Denied.
    if (!allows(status) || !simulation.locationServicesEnabled()) {
        {
            std::lock_guard lock(m_mutex);
            m_wantsUpdates = false;
        }
        callDelegate([this](LocationManagerDelegate& delegate) {
            delegate.locationManagerDidFailWithError(*this, makeError("Location access denied", locationerror::Denied));
        });
        return;
    }
    beginUpdates();
}

void LocationManager::beginUpdates()
{
    uint64_t run;
    {
        std::lock_guard lock(m_mutex);
        m_updating = true;
        // The new run number makes anything still pending from an earlier run return at its run
        // check. The track is copied, so a later setTrack affects only the next start.
        run = ++m_run;
        // Run-loop time and wall time are both kept: elapsed run-loop time sets each point's delay
        // and is added to the start date for each fix's timestamp.
        m_runStart = dispatch::RunLoop::main().now();
        m_runStartDate = secondsSince1970();
        m_track = LocationSimulation::instance().track();
    }
    scheduleNext(0, run);
}

void LocationManager::scheduleNext(size_t index, uint64_t run)
{
    double delay;
    {
        std::lock_guard lock(m_mutex);
        // A stale run or an index past the end ends the chain, so no fix follows the last point,
        // and location() keeps that point.
        if (run != m_run || index >= m_track.size())
            return;
        // The delay counts from the start of the run, not from the last fix. For example, a point
        // at time 10 with 3 seconds elapsed fires in 7; a point whose time has passed goes to the
        // main queue at once.
        delay = m_track[index].time - (dispatch::RunLoop::main().now() - m_runStart);
    }
    std::weak_ptr<LocationManager> weak = weak_from_this();
    if (delay <= 0) {
        dispatch::mainQueue().async([weak, index, run] {
            if (auto self = weak.lock())
                self->deliverPoint(index, run);
        });
        return;
    }
    auto timer = dispatch::Timer::scheduled(delay, false, [weak, index, run](dispatch::Timer&) {
        if (auto self = weak.lock())
            self->deliverPoint(index, run);
    });
    // Only the latest timer is kept, so stop and the destructor have one to cancel.
    std::lock_guard lock(m_mutex);
    if (m_timer)
        m_timer->invalidate();
    m_timer = timer;
}

void LocationManager::deliverPoint(size_t index, uint64_t run)
{
    Location location;
    std::shared_ptr<LocationManagerDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        if (run != m_run || index >= m_track.size())
            return;
        const auto& point = m_track[index];
        location.coordinate = point.coordinate;
        location.altitude = point.altitude;
        // A positive desired accuracy is reported as the fix's accuracy, otherwise 5 metres. Speed
        // and course keep their defaults of -1, meaning unknown.
        location.horizontalAccuracy = m_desiredAccuracy > 0 ? m_desiredAccuracy : 5;
        // For example, a start date of 1000 with 2.5 seconds elapsed gives a timestamp of 1002.5.
        location.timestamp = m_runStartDate + (dispatch::RunLoop::main().now() - m_runStart);
        // The fix is stored before the delegate hears of it, so location() already returns it
        // during the delegate call.
        m_location = location;
        delegate = m_delegate.lock();
    }
    if (delegate)
        delegate->locationManagerDidUpdateLocations(*this, {location});
    // The next point is scheduled only after this one is delivered, so points arrive in track
    // order.
    scheduleNext(index + 1, run);
}

void LocationManager::stopUpdatingLocation()
{
    std::lock_guard lock(m_mutex);
    m_wantsUpdates = false;
    m_updating = false;
    // Bumping the run makes every queued block or timer of the current run return at its run
    // check. m_location is kept, so the last fix stays readable after a stop.
    ++m_run;
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

bool LocationManager::isUpdatingLocation() const
{
    std::lock_guard lock(m_mutex);
    return m_updating;
}

std::optional<Location> LocationManager::location() const
{
    std::lock_guard lock(m_mutex);
    return m_location;
}

}
