#pragma once
#include "src/Classes/Capture/Turbo/TurboHandOffHost.h"

class CaptureAlerts;
class CaptureReviewAccess;
class ShootingRun;
struct CaptureState;

// The capture screen as the Turbo hand-off sees it: its activity indicator and counts, its
// visibility, the presentation of the Turbo preview and its alert handler. Main thread.
class CaptureTurboHost : public TurboHandOffHost {
public:
    struct Parts {
        ui::ViewController& screen;   // presents the Turbo preview; owns this host and the parts
        CaptureState& state;
        CaptureReviewAccess& reviewAccess;
        ShootingRun& run;
        CaptureAlerts& alerts;
    };
    explicit CaptureTurboHost(Parts parts) : m_parts(std::move(parts)) {}

    void showActivityIndicator() override;
    void hideActivityIndicator() override;
    void updateCurrentFramesCountTo(int64_t count) override;
    void turboFrameRecorded() override;
    void turboRecordingNotWritten(const Error& error) override;
    void turboFramesKept(int64_t count) override;
    void turboFramesLost(int64_t count) override;
    void turboTakeEnded() override;
    void turboCameraTaken() override;
    void turboTakeRefused() override;
    void updateReviewButtonState() override;
    void setIsVisible(bool visible) override;
    void presentTurboPreview(std::shared_ptr<ui::ViewController> preview, std::function<void()> completion) override;
    void dismissTurboPreview(std::function<void()> completion) override;
    std::weak_ptr<ui::AlertViewDelegate> alertDelegate() override;

private:
    Parts m_parts;
};
