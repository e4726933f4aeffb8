#pragma once

// The capture screen as changed settings and the URL entries reach it: the camera to set up again, the GPS.
// Main thread.
class CaptureSettingsTarget {
public:
    virtual ~CaptureSettingsTarget() = default;

    virtual void setLaunchIn48MP(bool launch) = 0;
    virtual void setCaptureSessionNeedsRefresh(bool refresh) = 0;
    virtual void performViewWillAppearOps() = 0;
    virtual void setLocationPermission(bool permitted) = 0;
    virtual void startUpdatingGPS() = 0;
};
