#pragma once
#include "src/Classes/Export/PhotoFilter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FilterPhotoItem;
class ProgressPopups;
class ReviewImages;
namespace ui {
class ViewController;
}

// The review screen as the share side's parts see it: the selection with its filters, the bars, the progress
// popup and what presents over the screen. Each part of the share side is handed this, never the screen itself.
//
// The screen has one progress popup, so its long jobs run one at a time: a job holds the popup from its start
// to its end, and only the job that holds it takes it away. Work that would start a job while another runs (an
// upload started by a sign-in that completes meanwhile) waits for it to end.
class ShareScreen : public std::enable_shared_from_this<ShareScreen> {
public:
    enum class Job { None, Export, Mail, Facebook, Flickr };

    // `popups`: the application's progress popup (not retained); without it no popup shows.
    explicit ShareScreen(std::weak_ptr<ProgressPopups> popups = {}) : m_popups(std::move(popups)) {}

    struct Selection {
        std::vector<std::shared_ptr<PhotoItem>> photos;
        PhotoFilter filter;
    };
    using Batch = std::vector<std::shared_ptr<FilterPhotoItem>>;

    void attach(std::weak_ptr<ReviewImages> screen) { m_screen = std::move(screen); }
    // The screen, while it lives (not retained).
    std::shared_ptr<ReviewImages> review() const { return m_screen.lock(); }

    // The photos a share sheet was opened with, each with its filter (the photo browser's entries, or the grid's
    // selection as it was): the sheet's entries act on these, whenever they start. None: the grid's selection as it
    // stands, which the export menu's entries act on.
    void setSheetBatch(std::optional<Batch> batch) { m_sheetBatch = std::move(batch); }
    // The sheet's photos, else the selection rebuilt from the picker, and each photo's filter drawn through the
    // screen.
    Selection selection() const;
    // The screen's toolbar and navigation bar, and whether they and the photo picker take touches.
    void setBarsHidden(bool hidden);
    void setBarsTouchable(bool touchable);
    // Whether the screen's own view takes touches.
    void setTouchable(bool touchable);

    // A job runs: one of the share side's, or the screen's own save to the photo library.
    bool jobRunning() const;
    // One of the share side's own jobs runs (the screen's save aside).
    bool shareJobRunning() const;
    // `job` becomes the running job; false, and nothing changes, while a job runs.
    bool beginJob(Job job);
    // The running job's popup over the screen, with its Cancel button when `cancellable`; false without a screen
    // or when `job` is not the one running.
    bool showPopup(Job job, const std::string& title, const std::string& message, bool cancellable = false);
    // When `job` is the one running, it ends: its popup goes and the screen takes touches again; then the work
    // that waited starts. False when `job` was not running.
    bool endJob(Job job);
    // Runs `start` at once when no job runs, else once the running job has ended, in the order asked.
    void afterJobs(std::function<void()> start);
    // The screen's own save ended: the work that waited for it starts.
    void screenJobEnded();
    // The short prompt the screen shows over itself.
    void showPrompt(const std::string& text);
    // The screen's navigation controller when it has one, else the screen: what presents a player.
    ui::ViewController* presenter() const;

private:
    void startWaitingWork();

    std::weak_ptr<ReviewImages> m_screen;
    std::weak_ptr<ProgressPopups> m_popups;
    // Main thread only.
    Job m_job = Job::None;
    std::optional<Batch> m_sheetBatch;
    std::vector<std::function<void()>> m_waiting;
};
