#pragma once
#include <cstdint>
#include <memory>

class CaptureControls;
class TurboCapture;

namespace ui {
class Button;
class Label;
class View;
}

// The capture screen's way to the review: the count of stored photos (or of Turbo frames) under the library
// button, whether the review button and the counter area can be used, and the activity indicator over the
// holder while a long step runs. Main thread, except the activity indicator, which moves there itself.
class CaptureReviewAccess : public std::enable_shared_from_this<CaptureReviewAccess> {
public:
    // The screen's views that show the count and lead to the review.
    struct Views {
        std::shared_ptr<ui::View> root;
        std::shared_ptr<ui::View> holder;
        std::shared_ptr<ui::Button> reviewsButton;
        std::shared_ptr<ui::View> countContainer;   // under the library button
        std::shared_ptr<ui::Label> countLabel;
    };

    CaptureReviewAccess(Views views, CaptureControls& controls, std::shared_ptr<TurboCapture> turbo);

    // The photos in the store, or in Turbo Mode the frames of the kept recording.
    int64_t savedPhotosCount() const;
    // Never in Turbo Mode, whose frames open in the Turbo preview; otherwise once a photo is stored.
    bool shouldEnableReviewsButton() const;
    void setSavedImagesCount(int64_t count);
    // The review button and the counter area follow what is stored now.
    void showStoredCount();
    // As showStoredCount, and the library button's thumbnail too.
    void refreshReviewAccess();
    // The review button and the counter area for the run: left as they are during a count-down, and while a
    // paused run waits with photos to review; out of use during a run and with nothing to review; else usable.
    void updateReviewPhotosButton(bool countingDown, bool runActive, bool runPaused);
    // The count of the run and the library button's state for it.
    void showRunCount(int64_t count);
    void setCountContainerUserInteractionEnabled(bool enabled);
    // Either may be asked for from any queue.
    void showActivityIndicator();
    void hideActivityIndictor();

private:
    bool turboOn() const;
    void setReviewAccessUsable(bool usable);

    Views m_views;
    CaptureControls& m_controls;
    std::shared_ptr<TurboCapture> m_turbo;
};
