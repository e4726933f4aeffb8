/*
 * Opens the full-screen photo browser with the screen's entries and passes the browser's select,
 * save and delete notifications on to the host. previewPhotos opens the browser after a short
 * delay, and the opening waits for screenAppeared when the screen is not yet in. listenToBrowser
 * and stopListening mark when notifications count. A save or delete flag set by a request is
 * cleared by reportRequestDone, which posts completion once.
 */
#include "src/Classes/Review/ReviewPreview.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/Review/ReviewFilters.h"

#include <algorithm>

ReviewPreview::ReviewPreview(ui::ViewController& screen, Host host, std::shared_ptr<ReviewFilters> filters)
    : m_screen(screen), m_host(std::move(host)), m_filters(std::move(filters))
{
}

ReviewPreview::~ReviewPreview() = default;

// The nib name is chosen by idiom. view() is called so the browser's view is loaded before its
// first setup.
const std::shared_ptr<NewPhotoBrowser>& ReviewPreview::photoBrowser()
{
    if (!m_photoBrowser) {
        m_photoBrowser = std::make_shared<NewPhotoBrowser>(
            localized(ui::Device::current().isPad() ? "NewPhotoBrowser_iPad" : "NewPhotoBrowser"), m_filters);
        m_photoBrowser->setOpenFilterMode(m_host.openFilterMode);
        m_photoBrowser->view();
    }
    return m_photoBrowser;
}

// The toolbar stays locked from here until the browser opens. The weak pointer means a destroyed
// preview opens nothing.
void ReviewPreview::previewPhotos()
{
    Analytics::shared().logEvent("preview_photo");
    if (m_host.selectedCount() == 0)
        return m_host.showPrompt("Please Select Images\nto Preview");
    m_host.setToolbarTouchable(false);
    std::weak_ptr<ReviewPreview> weak = weak_from_this();
    dispatch::mainQueue().after(previewDelay, [weak] {
        if (auto preview = weak.lock())
            preview->openFullImagePreview();
    });
}

void ReviewPreview::openFullImagePreview()
{
    // A browser pushed while the screen is still being presented would be covered when the presentation ends.
    if (!m_screen.isAppeared()) {
        m_previewWhenAppeared = true;
        return;
    }
    std::vector<PreviewEntry> entries = m_host.entries();
    const auto& browser = photoBrowser();
    browser->setFilterView(m_host.filterMode());
    browser->aeSetupView(true);
    browser->setArrayPhotos(std::move(entries));
    browser->setIndexTapped(0);
    m_shown = true;
    // A browser already in the stack is reached by popping without animation, so it is never
    // pushed twice.
    if (ui::NavigationController* navigation = m_screen.navigationController()) {
        const auto& stack = navigation->viewControllers();
        if (std::find(stack.begin(), stack.end(), browser) != stack.end()) {
            while (navigation->topViewController() != browser.get())
                navigation->popViewController(false);
        } else {
            navigation->pushViewController(browser, false);
        }
    }
    m_host.setToolbarTouchable(true);
    m_host.hideBusy();
}

void ReviewPreview::screenAppeared()
{
    // The flag is cleared before opening, so a later appearance does not open the browser again.
    if (std::exchange(m_previewWhenAppeared, false))
        openFullImagePreview();
}

void ReviewPreview::dropRequests()
{
    m_isSaveNotif = false;
    m_isDeleteNotif = false;
}

// Both flags are cleared before posting, so each batch posts at most once.
void ReviewPreview::reportRequestDone()
{
    if (!m_isSaveNotif && !m_isDeleteNotif)
        return;
    dropRequests();
    browsernotes::postSaveDeleteCompleted(&m_screen);
}

// The photo browser's requests --------------------------------------------------------------------------------

void ReviewPreview::listenToBrowser()
{
    // The old observations are cleared first, so calling this twice does not register every
    // handler twice.
    m_observations.clear();
    std::weak_ptr<ReviewPreview> weak = weak_from_this();
    m_observations.push_back(browsernotes::observeSelectUnselect([weak](const PreviewEntry& entry) {
        if (auto preview = weak.lock())
            preview->m_host.toggle(entry);
    }));
    m_observations.push_back(browsernotes::observeSaved([weak](const std::vector<PreviewEntry>& entries) {
        if (auto preview = weak.lock())
            preview->request(entries, preview->m_isSaveNotif, preview->m_host.saveWarning);
    }));
    m_observations.push_back(browsernotes::observeDeleted([weak](const std::vector<PreviewEntry>& entries) {
        if (auto preview = weak.lock())
            preview->request(entries, preview->m_isDeleteNotif, preview->m_host.deleteWarning);
    }));
}

// The flag is set even when entries is empty, so updateArrays can report the request back without
// asking the question.
void ReviewPreview::request(const std::vector<PreviewEntry>& entries, bool& flag,
                            const std::function<void(const std::vector<PreviewEntry>*)>& warning)
{
    flag = true;
    m_host.refreshGrid();
    // "All" with nothing selected: nothing to do, and the browser is told so, or it would wait for ever.
    if (entries.empty())
        return m_host.updateArrays();
    warning(&entries);
}
