#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "src/Classes/Capture/Shooting/PendingAutoSave.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"

// Saves a stopped run's photos to the photo library, one after another in the order they were stored, each
// with rewritten metadata (capture time as its dates, maker and model, the stored GPS fix, orientation and its
// own pixel size); with "TIMESTAMPS" on, the date-stamped image is what is saved. A photo that cannot be
// saved is counted and the user told at the end; every photo stays in the store, and one the photo library
// refused (a full disk) is saved again by the next auto-save, or at the next start. A photo the library holds in the
// form this save gives it, by the library's own word (PhotoLibraryRecord.h), is not saved again, whichever saved it:
// the review's save or this one. Main thread.
class PhotoAutoSaver {
public:
    struct Panel {
        std::function<void(size_t count)> show;   // "Saving %lu Photos to Camera Roll"
        std::function<void()> hide;               // the save has ended: the panel goes, the controls take touches
        std::function<void(const std::string& title, const std::string& message)> alert;
        // The last photo is with the library, whose answer is all that is left: the panel's Cancel has nothing to
        // take back, so the panel goes and the controls take touches again now.
        std::function<void()> lastHandedOver = {};
    };
    // With a `pendingFile`, what is still to be saved is kept there (see PendingAutoSave), so that a run or a
    // save cut short by the end of the process, a kill included, is saved at the next start, each photo once.
    explicit PhotoAutoSaver(Panel panel, std::filesystem::path pendingFile = {});
    ~PhotoAutoSaver();

    // A run begins; with "AUTOSAVE" on, its photos (those of the store's groups after `newestGroup`, and for a run
    // that joins a group it finds, those a group of `lastPhotos` gets after its last photo now) are to be saved
    // even when the process ends before they are queued.
    void runStarted(bool autoSaveOn, int newestGroup, const std::map<int, int>& lastPhotos = {});
    // A stored photo of the run, queued while "AUTOSAVE" is on.
    void enqueue(std::shared_ptr<PhotoItem> item);
    size_t queuedCount() const { return m_queue.size(); }
    bool isSaving() const { return m_saving; }

    // Starts saving the queue; without photo-library permission the user is told and nothing is saved.
    void start();
    // The panel's Cancel: the queue is emptied; a save already handed to the library still completes.
    void cancel();
    // The process is ending: no further photo is handed to the library (the one on its way completes) and the
    // rest stays recorded for the next start.
    void stopForQuit();
    // Queues again what an earlier process left unsaved: the photos of `stored` it had queued or was shooting,
    // less those the photo library already holds (saved, or taken in when it finished a change cut short);
    // answers how many. start() then saves them.
    size_t resumeUnfinished(const std::vector<std::shared_ptr<PhotoItem>>& stored);
    // As resumeUnfinished, the record read and the library asked on another queue, so that no record, however long,
    // holds the main thread: `resumed` then hears on the main queue how many photos were queued (never once the
    // saver is gone). Until then the record is only appended to, so that a process ended meanwhile leaves the next
    // start all of it; photos queued meanwhile keep their places.
    void resumeUnfinishedInBackground(std::vector<std::shared_ptr<PhotoItem>> stored,
                                      std::function<void(size_t resumed)> resumed);

    // The data one photo is saved as.
    static Result<plist::Data> dataForSaving(const PhotoItem& item, bool withDateStamp);

    static std::string panelTitle(size_t count);
    // The last save's failures were all the photo library's for want of space.
    bool failedForSpace() const { return m_failures > 0 && m_spaceFailures == m_failures; }
    // Photos the library refused, kept for the next auto-save or start.
    size_t waitingForRetry() const { return m_retry.size(); }

private:
    struct Unfinished {
        std::vector<std::shared_ptr<PhotoItem>> photos;   // to queue, in order
        size_t wanted = 0;                                // the photos the record left, whether stored or saved
    };
    // Any thread.
    static Unfinished findUnfinished(PendingAutoSave& pending, const std::vector<std::shared_ptr<PhotoItem>>& stored);
    size_t queueUnfinished(const Unfinished& unfinished);
    void saveNext();
    void showPanel(size_t count);
    void finish();
    std::string failureMessage() const;
    // The pending file anew: the photo on its way (if any) and the queue.
    void rewritePending();

    Panel m_panel;
    std::shared_ptr<PendingAutoSave> m_pending;   // shared with the change blocks on the library's queue
    std::deque<std::shared_ptr<PhotoItem>> m_queue;
    std::shared_ptr<PhotoItem> m_inFlight;
    std::deque<std::shared_ptr<PhotoItem>> m_retry;   // refused by the library: saved again with the next save
    bool m_saving = false;
    bool m_panelShown = false;
    bool m_stopped = false;
    bool m_runMarked = false;
    bool m_resuming = false;   // resumeUnfinishedInBackground's answer is to come
    size_t m_failures = 0;
    size_t m_spaceFailures = 0;   // of those, the library's for want of space
    size_t m_kept = 0;            // of those, refused by the library and kept for the next save
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
