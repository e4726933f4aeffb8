#pragma once
#include <memory>
#include <string>

namespace ui {
class Window;
}

// What the capture screen asks of the application it runs in: the main window, whether the application is in
// the foreground, the photo-limit alert's flag, the legacy-photo migration, a host's reachability and the
// store's review page. The screen hands each of its parts only the calls that part makes. Main thread, except
// where said.
class CaptureApplication {
public:
    virtual ~CaptureApplication() = default;

    virtual const std::shared_ptr<ui::Window>& window() const = 0;
    // Any thread: the photo path reads it from its own queue.
    virtual bool isAppActive() const = 0;
    virtual void setPhotosLimitAlertActive(bool active) = 0;
    // The legacy-photo migration; run on the high-priority global queue.
    virtual void updateDB() = 0;
    // Whether the host resolves and accepts a connection now; blocks for at most a short time-out.
    virtual bool isReachable(const std::string& hostName) const = 0;
    // The store's page for writing a review of the application.
    virtual void gotoReviews() = 0;
    // The kind of camera the capture screen uses (1: the front camera), which the application keeps.
    virtual void setCameraType(int type) = 0;
};
