#pragma once
#include <memory>

namespace ui {
class ViewController;
}

// The Settings screen (SettingsView) as the capture screen sees it: made once, told before each presentation
// whether the device offers ProRAW, and told when the capture screen stored settings while it shows.
class SettingsScreen {
public:
    virtual ~SettingsScreen() = default;
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    virtual void setIsProRawSupported(bool supported) = 0;
    // The settings were stored anew while the screen shows: its rows show them.
    virtual void showStoredSettings() = 0;
};
