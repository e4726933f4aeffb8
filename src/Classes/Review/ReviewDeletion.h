#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/AlertView.h"
#include "src/Classes/PhotoBrowser/PreviewEntry.h"

class PhotoItem;
class PhotoManager;
class ReviewBatch;

// The review screen's deletion: the question before deleting the batch, the removal from the store, and the
// erasing that Done does of the photos the screen shows (its folder, or every run's), never of one it did not show.
// A photo the store cannot remove stays, and an alert says so. Not while a save run still reads the photos. The
// question's answers come here. Main thread.
class ReviewDeletion : public ui::AlertViewDelegate, public std::enable_shared_from_this<ReviewDeletion> {
public:
    // What deletion needs of the review screen.
    struct Host {
        std::function<bool()> saveRunning;
        std::function<void(const std::string& text)> showPrompt;
        std::function<void(const std::string& title, const std::string& message)> showErrorAlert;
        std::function<void()> updateFolderTitle;
        // The photos the screen shows.
        std::function<std::vector<std::shared_ptr<PhotoItem>>()> shownPhotos;
        // The screen takes no touches and shows the progress popup with `message`.
        std::function<void(const std::string& message)> deletionStarted;
        // The photos are gone from the store: the screen shows what is left (or leaves when nothing is).
        std::function<void()> deletionEnded;
        // The question was answered No: a request of the photo browser is dropped.
        std::function<void()> cancelled;
    };

    ReviewDeletion(Host host, ReviewBatch& batch, PhotoManager& store)
        : m_host(std::move(host)), m_batch(batch), m_store(store)
    {
    }

    // The question is made anew each time the screen is set up.
    void setUp();
    void reset();
    ui::AlertView* alert() const { return m_alert.get(); }

    // Asks before deleting the browser's entries (the selection without them).
    void deleteWarning(const std::vector<PreviewEntry>* entries);
    // Deletes the batch without asking.
    void deletePhotos();
    // Erases the photos on screen: a run all of whose photos it shows goes as one folder, and a photo it does not
    // show (stored or imported since, another run's) stays.
    void eraseCurrentFolderContents();

    // AlertViewDelegate: Yes deletes the batch.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    Host m_host;
    ReviewBatch& m_batch;
    PhotoManager& m_store;
    std::shared_ptr<ui::AlertView> m_alert;
};
