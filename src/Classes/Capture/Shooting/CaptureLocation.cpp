/*
 * Owns a location manager and acts as its delegate. create wires the delegate and schedules a stop
 * after the launch period. startUpdating asks for permission and starts only when the GPS setting
 * is on. Each update keeps its last fix for lastLocation.
 */
#include "src/Classes/Capture/Shooting/CaptureLocation.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

std::shared_ptr<CaptureLocation> CaptureLocation::create(double launchDuration)
{
    auto location = std::make_shared<CaptureLocation>();
    // The weak delegate and weak timer capture keep nothing alive; if the object is gone when the
    // timer fires, nothing is stopped.
    location->m_manager->setDelegate(std::weak_ptr<services::LocationManagerDelegate>(location));
    dispatch::mainQueue().after(launchDuration, [weak = std::weak_ptr<CaptureLocation>(location)] {
        if (auto alive = weak.lock())
            alive->stopUpdating();
    });
    return location;
}

void CaptureLocation::startUpdating()
{
    if (!settings::readBool(UserDefaults::standardUserDefaults(), keys::isGPSOn))
        return;
    m_manager->requestWhenInUseAuthorization();
    m_manager->startUpdatingLocation();
}

void CaptureLocation::stopUpdating() { m_manager->stopUpdatingLocation(); }

void CaptureLocation::locationManagerDidUpdateLocations(services::LocationManager&,
                                                        const std::vector<services::Location>& locations)
{
    // An empty update keeps the previous fix.
    if (!locations.empty())
        m_last = locations.back();
}

void CaptureLocation::locationManagerDidFailWithError(services::LocationManager&, const Error& error)
{
    zlog::warning("Error: ", error.message);
}
