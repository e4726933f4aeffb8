#pragma once
#include <memory>

namespace ui {
class ViewController;
}

// What the application shell asks of the review screen (reviewImages), which the capture screen makes on first
// use: a mail composer it presented is dismissed from it, and the progress popup's Cancel reaches its export.
class ReviewScreen {
public:
    virtual ~ReviewScreen() = default;
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    // Cancels an export as video in progress and removes its popup; nothing when no export runs.
    virtual void dismissExportPopup() = 0;
};
