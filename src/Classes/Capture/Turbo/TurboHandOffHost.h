#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace ui {
class AlertViewDelegate;
class ViewController;
}

// What the Turbo hand-off asks of the capture screen. Main thread.
class TurboHandOffHost {
public:
    virtual ~TurboHandOffHost() = default;

    virtual void showActivityIndicator() = 0;
    virtual void hideActivityIndicator() = 0;
    // Every count of the screen (count label, badge, the run's counters) becomes `count`.
    virtual void updateCurrentFramesCountTo(int64_t count) = 0;
    // One frame was recorded: the counts go up and the run checks its limits.
    virtual void turboFrameRecorded() = 0;
    // The recording cannot be written: the run stops, and says why once the take has ended.
    virtual void turboRecordingNotWritten(const Error& error) = 0;
    // The recording's movie holds `count` frames: fewer than counted when a write failed cut the take short.
    virtual void turboFramesKept(int64_t count) = 0;
    // A write failed: the take lost `count` frames to it, which its alert tells.
    virtual void turboFramesLost(int64_t count) = 0;
    // A take has ended (its movie finished, or joined on): a write failure is told now, with the frames it cost.
    virtual void turboTakeEnded() = 0;
    // Another user of the camera changed its format under the take: the run ends as the shutter ends it.
    virtual void turboCameraTaken() = 0;
    // The recorder refused the take the run began, and its alert says why: the run ends as a failed one.
    virtual void turboTakeRefused() = 0;
    // The review button and the count button as the end of a run leaves them.
    virtual void updateReviewButtonState() = 0;
    virtual void setIsVisible(bool visible) = 0;
    // Presents the screen over the capture screen in a navigation controller, then runs `completion`.
    virtual void presentTurboPreview(std::shared_ptr<ui::ViewController> preview, std::function<void()> completion) = 0;
    virtual void dismissTurboPreview(std::function<void()> completion) = 0;
    // The one handler of the capture screen's alerts, told apart by tag.
    virtual std::weak_ptr<ui::AlertViewDelegate> alertDelegate() = 0;
};
