#pragma once
#include "platform/ui/controls/AlertView.h"

#include <functional>
#include <memory>

// The Turbo preview's questions and notices: "Finished?" before the recording is handed back, "Single or All
// Selected" before frames are saved, the notices that nothing is marked, and that the recording cannot be read. One
// handler answers the questions by tag. Main thread.
class TurboPreviewAlerts : public ui::AlertViewDelegate, public std::enable_shared_from_this<TurboPreviewAlerts> {
public:
    static constexpr int tagDoneAlert = 777;
    static constexpr int tagSaveAlert = 888;
    static constexpr int tagUnreadableAlert = 999;

    // What the answers do.
    struct Actions {
        std::function<void()> finish;             // "Yes" to "Finished?"
        std::function<void()> saveShownFrame;     // "Single"
        std::function<void()> saveMarkedFrames;   // "All Selected"
        std::function<void()> leave;              // "OK" to a recording that cannot be shown
    };
    explicit TurboPreviewAlerts(Actions actions) : m_actions(std::move(actions)) {}

    void askFinished();
    void askSingleOrAllSelected();
    // The selected-only mode needs marked frames.
    void showNoSelectedImages();
    // "All Selected" found nothing to save.
    void showNoImagesSelected();
    // The recording cannot be read: OK leaves the preview with the recording kept, Erase finishes with it.
    void tellUnreadable();

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    Actions m_actions;
};
