#pragma once
#include <memory>
#include <string>

class ScreenPopup;

namespace ui {
class View;
}

// The application's one progress popup, as a screen that shows its work under way sees it. Main thread.
class ProgressPopups {
public:
    virtual ~ProgressPopups() = default;

    // The popup, centred on `hostView`: the activity indicator only when asked for. Made on first use and
    // kept; a popup already shown is removed first.
    virtual void addPopup(bool showIndicator, const std::string& title, const std::string& message,
                          ui::View& hostView) = 0;
    // Takes the popup's view off its host inside a 1.0 s animation; the popup is kept.
    virtual void removePopup() = 0;
    virtual const std::shared_ptr<ScreenPopup>& objScreenPopup() const = 0;
};
