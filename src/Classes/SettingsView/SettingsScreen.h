#pragma once
#include <memory>

namespace ui {
class ViewController;
}

// The Settings screen (SettingsView) as the capture screen sees it: made once, told before each presentation
// whether the device offers ProRAW.
class SettingsScreen {
public:
    virtual ~SettingsScreen() = default;
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    virtual void setIsProRawSupported(bool supported) = 0;
};
