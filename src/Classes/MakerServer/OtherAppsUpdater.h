#pragma once

// The maker's other-applications list (qxapps): refreshes itself in the background when it is due.
class OtherAppsUpdater {
public:
    virtual ~OtherAppsUpdater() = default;
    // Returns at once.
    virtual void updateApps() = 0;
};
