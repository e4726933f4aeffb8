#pragma once
#include "platform/ui/controls/AlertView.h"

#include <functional>
#include <memory>

// The Turbo preview's questions and notices: "Finished?" before the recording is handed back, "Single or All
// Selected" before frames are saved, and the notices that nothing is marked. One handler answers the
// questions by tag. Main thread.
class TurboPreviewAlerts : public ui::AlertViewDelegate, public std::enable_shared_from_this<TurboPreviewAlerts> {
public:
    static constexpr int tagDoneAlert = 777;
    static constexpr int tagSaveAlert = 888;

    // What the answers do.
    struct Actions {
        std::function<void()> finish;             // "Yes" to "Finished?"
        std::function<void()> saveShownFrame;     // "Single"
        std::function<void()> saveMarkedFrames;   // "All Selected"
    };
    explicit TurboPreviewAlerts(Actions actions) : m_actions(std::move(actions)) {}

    void askFinished();
    void askSingleOrAllSelected();
    // The selected-only mode needs marked frames.
    void showNoSelectedImages();
    // "All Selected" found nothing to save.
    void showNoImagesSelected();

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    Actions m_actions;
};
