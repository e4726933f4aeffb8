#pragma once
#include <memory>

namespace ui {
class ViewController;
}

// The Library (LibraryViewController) as the capture screen sees it: made once, prepared right before each
// presentation.
class LibraryScreen {
public:
    virtual ~LibraryScreen() = default;
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    virtual void aeSetupView(bool show) = 0;
};
