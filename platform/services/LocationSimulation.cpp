/*
 * Holds the process-wide simulated location state: the authorization status, the answer a prompt
 * gets, whether services are on, the track, and weak references to every manager. Each accessor
 * takes the mutex and calls loadLocked first, so the environment is read lazily on first use and
 * again after reset. Managers are told of status changes only after the lock is released, because
 * they call back into the simulation.
 */
#include "platform/services/LocationSimulation.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/LocationManager.h"

namespace services {

namespace {

// A track of a point a second for a day is a few megabytes.
constexpr uint64_t largestTrackBytes = uint64_t(16) << 20;

LocationAuthorizationStatus statusFromText(const char* text)
{
    // Null, empty and unrecognised text, including "notDetermined", give NotDetermined. Matching
    // is exact and case-sensitive.
    if (!text || !*text)
        return LocationAuthorizationStatus::NotDetermined;
    if (!std::strcmp(text, "whenInUse"))
        return LocationAuthorizationStatus::AuthorizedWhenInUse;
    if (!std::strcmp(text, "always"))
        return LocationAuthorizationStatus::AuthorizedAlways;
    if (!std::strcmp(text, "denied"))
        return LocationAuthorizationStatus::Denied;
    if (!std::strcmp(text, "restricted"))
        return LocationAuthorizationStatus::Restricted;
    return LocationAuthorizationStatus::NotDetermined;
}

Result<std::vector<LocationSimulation::TrackPoint>> readTrack(const std::filesystem::path& path)
{
    // The file read is capped at largestTrackBytes. The root must be an array; an empty array
    // gives an empty track and is accepted.
    auto value = plist::readFile(path, largestTrackBytes);
    if (!value)
        return value.error();
    const plist::Array* points = value->arrayPtr();
    if (!points)
        return makeError("location track " + path.string() + ": not an array");
    std::vector<LocationSimulation::TrackPoint> track;
    for (const plist::Value& point : *points) {
        const plist::Value& latitude = point["latitude"];
        const plist::Value& longitude = point["longitude"];
        // A point without numeric latitude and longitude is skipped with a warning; the rest keep
        // file order, and a missing time or altitude becomes 0.
        if (!latitude.isNumber() || !longitude.isNumber()) {
            zlog::warning("location track ", path.string(), ": a point without latitude and longitude is skipped");
            continue;
        }
        track.push_back(
            {point["time"].numberOr(0), {latitude.numberOr(0), longitude.numberOr(0)}, point["altitude"].numberOr(0)});
    }
    return track;
}

}

LocationSimulation& LocationSimulation::instance()
{
    // A function-local static, built on first use; C++ makes that construction thread-safe.
    static LocationSimulation simulation;
    return simulation;
}

void LocationSimulation::loadLocked()
{
    // The caller must hold m_mutex. After a reset this puts every setting back: the status from
    // the environment, the answer WhenInUse, services on, no track.
    if (m_loaded)
        return;
    m_loaded = true;
    m_status = statusFromText(std::getenv("ZENTRIX_LOCATION_ACCESS"));
    m_answer = LocationAuthorizationStatus::AuthorizedWhenInUse;
    m_servicesEnabled = true;
    m_track.clear();
    if (const char* position = std::getenv("ZENTRIX_LOCATION"); position && *position) {
        std::istringstream in(position);
        TrackPoint point;
        char comma = 0;
        // For example, "51.5,-0.1" gives latitude 51.5 and longitude -0.1 at altitude 0, and
        // "51.5,-0.1,30" adds altitude 30.
        if (in >> point.coordinate.latitude >> comma >> point.coordinate.longitude) {
            if (in >> comma)
                in >> point.altitude;
            m_track = {point};
        } else {
            zlog::warning("ZENTRIX_LOCATION: \"", position, "\" is not latitude,longitude[,altitude]");
        }
    }
    // A readable track file replaces the single position; on a failed read the position stays and
    // the error is only logged.
    if (const char* file = std::getenv("ZENTRIX_LOCATION_TRACK"); file && *file) {
        auto track = readTrack(file);
        if (track)
            m_track = std::move(track.value());
        else
            zlog::warning(track.error().message);
    }
}

LocationAuthorizationStatus LocationSimulation::authorizationStatus()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_status;
}

void LocationSimulation::setAuthorizationStatus(LocationAuthorizationStatus status)
{
    {
        std::lock_guard lock(m_mutex);
        loadLocked();
        // Setting the current status again is a no-op, so managers never hear a change that did
        // not happen.
        if (m_status == status)
            return;
        m_status = status;
    }
    // managers() takes the mutex again, and std::mutex is not recursive, so notifying has to wait
    // until the block above has released it.
    for (const auto& manager : managers())
        manager->authorizationChanged();
}

void LocationSimulation::setAnswerWhenAsked(LocationAuthorizationStatus answer)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    m_answer = answer;
}

LocationAuthorizationStatus LocationSimulation::answerWhenAsked()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_answer;
}

bool LocationSimulation::locationServicesEnabled()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_servicesEnabled;
}

void LocationSimulation::setLocationServicesEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    m_servicesEnabled = enabled;
}

// A one-point track at time 0, so each start delivers the fix at once.
void LocationSimulation::setPosition(Coordinate coordinate, double altitude) { setTrack({{0, coordinate, altitude}}); }

void LocationSimulation::setTrack(std::vector<TrackPoint> track)
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    m_track = std::move(track);
}

std::vector<LocationSimulation::TrackPoint> LocationSimulation::track()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_track;
}

Result<void> LocationSimulation::loadTrack(const std::filesystem::path& path)
{
    // On failure the current track is kept.
    auto track = readTrack(path);
    if (!track)
        return track.error();
    setTrack(std::move(track.value()));
    return {};
}

void LocationSimulation::reset()
{
    std::lock_guard lock(m_mutex);
    // Clearing m_loaded makes loadLocked read the environment again, so any settings made in code
    // are dropped. Registered managers stay, and they are not told of a status that changes this
    // way.
    m_loaded = false;
    loadLocked();
}

void LocationSimulation::registerManager(const std::shared_ptr<LocationManager>& manager)
{
    std::lock_guard lock(m_mutex);
    // Expired entries are pruned on each registration, so the list does not grow with managers
    // that are gone.
    std::erase_if(m_managers, [](const auto& weak) { return weak.expired(); });
    m_managers.push_back(manager);
}

std::vector<std::shared_ptr<LocationManager>> LocationSimulation::managers()
{
    std::lock_guard lock(m_mutex);
    // Strong references keep each manager alive while it is being notified.
    std::vector<std::shared_ptr<LocationManager>> live;
    for (const auto& weak : m_managers)
        if (auto manager = weak.lock())
            live.push_back(manager);
    return live;
}

}
