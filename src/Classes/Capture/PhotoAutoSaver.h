#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

// Saves a stopped run's photos to the photo library, one after another in the order they were stored, each
// with rewritten metadata (capture time as its dates, maker and model, the stored GPS fix, orientation and its
// own pixel size); with "TIMESTAMPS" on, the date-stamped image is what is saved. A photo that cannot be
// saved is counted and the user told at the end; every photo stays in the store. Main thread.
class PhotoAutoSaver {
public:
    struct Panel {
        std::function<void(size_t count)> show;   // "Saving %lu Photos to Camera Roll"
        std::function<void()> hide;               // the panel goes, the controls take touches again
        std::function<void(const std::string& title, const std::string& message)> alert;
    };
    // With a `pendingFile`, the photos still to be saved are kept there while a save runs, so that a save cut
    // short by the end of the process can go on at the next start (resumeUnfinished).
    explicit PhotoAutoSaver(Panel panel, std::filesystem::path pendingFile = {});
    ~PhotoAutoSaver();

    // A stored photo of the run, queued while "AUTOSAVE" is on.
    void enqueue(std::shared_ptr<PhotoItem> item);
    size_t queuedCount() const { return m_queue.size(); }
    bool isSaving() const { return m_saving; }

    // Starts saving the queue; without photo-library permission the user is told and nothing is saved.
    void start();
    // The panel's Cancel: the queue is emptied; a save already handed to the library still completes.
    void cancel();
    // Queues again the photos an earlier process left unsaved (those of them still among `stored`) and starts
    // saving them; answers how many.
    size_t resumeUnfinished(const std::vector<std::shared_ptr<PhotoItem>>& stored);

    // The data one photo is saved as.
    static Result<plist::Data> dataForSaving(const PhotoItem& item, bool withDateStamp);

    static std::string panelTitle(size_t count);

private:
    void saveNext();
    void finish();
    // The queue (with the photo being saved) into the pending file, or the file gone when nothing is left.
    void keepPending(const std::shared_ptr<PhotoItem>& inFlight);

    Panel m_panel;
    std::filesystem::path m_pendingFile;
    std::deque<std::shared_ptr<PhotoItem>> m_queue;
    bool m_saving = false;
    size_t m_failures = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
