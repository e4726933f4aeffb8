#pragma once
#include "platform/ui/app/Window.h"

#include <cstdint>

// The custom alerts' window: alert level, a radial dimming over what lies below, and, when it gives up the
// key status, the window that had it before gets it back. Giving it up waits for the main queue: a window made
// key and visible again meanwhile (an alert shown) keeps it.
class PZAlertViewWindow : public ui::Window {
public:
    explicit PZAlertViewWindow(const Rect& frame) : ui::Window(frame) {}

    void draw(BitmapContext& context, const Rect& rect) override;
    void makeKeyAndVisible() override;
    void resignKeyWindow() override;

private:
    uint64_t m_timesMadeKey = 0;
};
