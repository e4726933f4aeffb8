#pragma once
#include "platform/services/Activity.h"

#include <memory>
#include <string>

// The review screen as the share sheet's own activities see it.
class ReviewActivityDelegate {
public:
    virtual ~ReviewActivityDelegate() = default;
    virtual void performExportVideOperations() = 0;
    virtual void saveImagesToCameraRoll() = 0;
};

// What the review screen's own share-sheet activities have in common: an action for any items, nothing to
// prepare, no screen of their own (so the sheet closes and they perform), each of those steps written to the
// log, and a perform that hands the work to the review screen and reports completed at once: the work goes on
// after the sheet is gone.
class ReviewCustomActivity : public Activity {
public:
    void setReviewImagesDelegate(std::weak_ptr<ReviewActivityDelegate> delegate)
    {
        m_reviewImagesDelegate = std::move(delegate);
    }

    static ActivityCategory activityCategory() { return ActivityCategory::Action; }
    ActivityCategory category() const override { return activityCategory(); }
    // The picture of that name in the bundle, the pad's on a pad.
    std::optional<Image> activityImage() const override;
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) override;
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override;
    std::shared_ptr<ui::ViewController> activityViewController() override;
    void performActivity() override;

protected:
    virtual const char* imageName(bool pad) const = 0;
    // The class's name in the log lines.
    virtual const char* className() const = 0;
    // The review screen's method this activity runs.
    virtual void perform(ReviewActivityDelegate& review) = 0;

private:
    std::weak_ptr<ReviewActivityDelegate> m_reviewImagesDelegate;   // not retained
};
