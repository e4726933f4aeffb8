#pragma once
#include <memory>

namespace ui {
class ViewController;
}

// The review screen (reviewImages) as the shell and the capture screen see it; the capture screen makes it on
// first use: a mail composer it presented is dismissed from it, and the progress popup's Cancel reaches its
// export.
class ReviewScreen {
public:
    virtual ~ReviewScreen() = default;
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    // Cancels an export as video in progress and removes its popup; nothing when no export runs.
    virtual void dismissExportPopup() = 0;

    // What the capture screen asks of it: prepare for showing the store's photos (YES right before it is
    // presented), refresh (the argument is not used), and go back to the "None" filter on every appearance of
    // the capture screen.
    virtual void aeSetupView(bool show) = 0;
    virtual void updateWithFolderContents(bool refresh) = 0;
    virtual void resetFilters() = 0;
};
