#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Classes/PhotoBrowser/PhotoBrowserNotifications.h"
#include "src/Classes/PhotoBrowser/PreviewEntry.h"

class NewPhotoBrowser;
class PhotoItem;
class ReviewFilters;

namespace ui {
class ViewController;
}

// The review screen's preview: the full-screen photo browser it pushes with the selection, and the browser's
// requests (select, save, delete, whichever browser posts them), which count only while the screen is shown. A
// save or delete a browser asked for is reported back once the screen is done with it. Main thread.
class ReviewPreview : public std::enable_shared_from_this<ReviewPreview> {
public:
    static constexpr double previewDelay = 0.1;

    // What the preview needs of the review screen.
    struct Host {
        // The entries the browser opens with, and whether they are one photo's filter variants.
        std::function<std::vector<PreviewEntry>()> entries;
        std::function<bool()> filterMode;
        std::function<size_t()> selectedCount;
        std::function<void(const std::string& text)> showPrompt;
        // The browser's filter shortcut.
        std::function<void(const std::shared_ptr<PhotoItem>& photo)> openFilterMode;
        // The screen's toolbar and busy view around the opening.
        std::function<void(bool touchable)> setToolbarTouchable;
        std::function<void()> hideBusy;
        // The browser's requests: the grid refreshed, an entry toggled, the question before a save or delete.
        std::function<void()> refreshGrid;
        std::function<void(const PreviewEntry& entry)> toggle;
        std::function<void(const std::vector<PreviewEntry>* entries)> saveWarning;
        std::function<void(const std::vector<PreviewEntry>* entries)> deleteWarning;
        // Nothing to do for a request: the screen reports at once.
        std::function<void()> updateArrays;
    };

    ReviewPreview(ui::ViewController& screen, Host host, std::shared_ptr<ReviewFilters> filters);
    ~ReviewPreview();

    // Made on first use.
    const std::shared_ptr<NewPhotoBrowser>& photoBrowser();
    // Preview, a moment after the button; a prompt when nothing is selected.
    void previewPhotos();
    void openFullImagePreview();
    // The screen came in: a preview asked for while it was still coming in opens now.
    void screenAppeared();
    // The browser's requests count from now on (the screen is shown), or no longer.
    void listenToBrowser();
    void stopListening() { m_observations.clear(); }

    // Whether the browser is over the screen.
    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }

    // A save or delete the browser asked for; dropping one leaves the browser waiting for nothing more.
    bool isSaveNotif() const { return m_isSaveNotif; }
    void dropRequests();
    void dropSaveRequest() { m_isSaveNotif = false; }
    // The screen is done with the batch: a request of the browser is reported to it.
    void reportRequestDone();

private:
    // A save or delete request: its flag set, and the question asked about the entries it names.
    void request(const std::vector<PreviewEntry>& entries, bool& flag,
                 const std::function<void(const std::vector<PreviewEntry>*)>& warning);

    ui::ViewController& m_screen;
    Host m_host;
    std::shared_ptr<ReviewFilters> m_filters;
    std::shared_ptr<NewPhotoBrowser> m_photoBrowser;
    std::vector<browsernotes::Observation> m_observations;
    bool m_shown = false;
    // Preview was asked for while the screen was still coming in: the browser opens once it is in.
    bool m_previewWhenAppeared = false;
    bool m_isSaveNotif = false;
    bool m_isDeleteNotif = false;
};
