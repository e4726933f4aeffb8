#pragma once
#include "src/Classes/TurboHandOffHost.h"

class ZentrixViewController;

// The capture screen as the Turbo hand-off sees it: its activity indicator, stop button and counts, its
// visibility, the presentation of the Turbo preview and its alert handler. Main thread.
class CaptureTurboHost : public TurboHandOffHost {
public:
    explicit CaptureTurboHost(ZentrixViewController& screen) : m_screen(screen) {}

    void showActivityIndicator() override;
    void hideActivityIndicator() override;
    void setStopButtonHidden(bool hidden) override;
    void updateCurrentFramesCountTo(int64_t count) override;
    void turboFrameRecorded() override;
    void updateReviewButtonState() override;
    void setIsVisible(bool visible) override;
    void presentTurboPreview(std::shared_ptr<ui::ViewController> preview, std::function<void()> completion) override;
    void dismissTurboPreview(std::function<void()> completion) override;
    std::weak_ptr<ui::AlertViewDelegate> alertDelegate() override;

private:
    ZentrixViewController& m_screen;   // owns this host
};
