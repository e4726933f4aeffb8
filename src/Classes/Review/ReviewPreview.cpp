#include "src/Classes/Review/ReviewPreview.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/Review/ReviewFilters.h"

#include <algorithm>

ReviewPreview::ReviewPreview(ui::ViewController& screen, Host host, std::shared_ptr<ReviewFilters> filters)
    : m_screen(screen), m_host(std::move(host)), m_filters(std::move(filters))
{
}

ReviewPreview::~ReviewPreview() { stopObserving(); }

const std::shared_ptr<NewPhotoBrowser>& ReviewPreview::photoBrowser()
{
    if (!m_photoBrowser) {
        NewPhotoBrowser::Host host;
        host.openFilterMode = m_host.openFilterMode;
        host.completionSender = this;
        m_photoBrowser = std::make_shared<NewPhotoBrowser>(
            localized(ui::Device::current().isPad() ? "NewPhotoBrowser_iPad" : "NewPhotoBrowser"), std::move(host),
            m_filters);
        m_photoBrowser->view();
    }
    return m_photoBrowser;
}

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
    if (std::exchange(m_previewWhenAppeared, false))
        openFullImagePreview();
}

void ReviewPreview::observe(const char* name, void (ReviewPreview::*handler)(const Notification&))
{
    std::weak_ptr<ReviewPreview> weak = weak_from_this();
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(name, photoBrowser().get(),
                                                                          [weak, handler](const Notification& n) {
                                                                              if (auto preview = weak.lock())
                                                                                  (preview.get()->*handler)(n);
                                                                          }));
}

void ReviewPreview::observeBrowser()
{
    stopObserving();
    // The browser's requests count only when they come from this screen's own browser.
    observe(NewPhotoBrowser::selectUnselectNotification, &ReviewPreview::selectUnselect);
    observe(NewPhotoBrowser::savedNotification, &ReviewPreview::saved);
    observe(NewPhotoBrowser::deletedNotification, &ReviewPreview::deleted);
}

void ReviewPreview::stopObserving()
{
    for (NotificationCenter::Token token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_observers.clear();
}

void ReviewPreview::dropRequests()
{
    m_isSaveNotif = false;
    m_isDeleteNotif = false;
}

void ReviewPreview::reportRequestDone()
{
    if (!m_isSaveNotif && !m_isDeleteNotif)
        return;
    dropRequests();
    NotificationCenter::defaultCenter().post(NewPhotoBrowser::saveDeleteCompletedNotification, this);
}

// The photo browser's requests --------------------------------------------------------------------------------

std::vector<PreviewEntry> ReviewPreview::entriesFrom(const Notification& notification, const char* key) const
{
    std::vector<PreviewEntry> entries;
    if (!m_photoBrowser)
        return entries;
    const auto& all = m_photoBrowser->arrayPhotos();
    auto add = [&](const plist::Value& value) {
        const int64_t index = value.integerPtr() ? *value.integerPtr() : -1;
        if (index >= 0 && size_t(index) < all.size())
            entries.push_back(all[size_t(index)]);
        else
            zlog::warning("The photo browser named no entry ", index);
    };
    const auto found = notification.userInfo.find(key);
    if (found == notification.userInfo.end())
        return entries;
    if (const plist::Array* indexes = found->second.arrayPtr())
        for (const plist::Value& value : *indexes)
            add(value);
    else
        add(found->second);
    return entries;
}

void ReviewPreview::selectUnselect(const Notification& notification)
{
    const std::vector<PreviewEntry> entries = entriesFrom(notification, NewPhotoBrowser::entryIndexKey);
    if (!entries.empty())
        m_host.toggle(entries.front());
}

void ReviewPreview::saved(const Notification& notification)
{
    request(notification, m_isSaveNotif, m_host.saveWarning);
}

void ReviewPreview::deleted(const Notification& notification)
{
    request(notification, m_isDeleteNotif, m_host.deleteWarning);
}

void ReviewPreview::request(const Notification& notification, bool& flag,
                            const std::function<void(const std::vector<PreviewEntry>*)>& warning)
{
    flag = true;
    m_host.refreshGrid();
    const std::vector<PreviewEntry> entries = entriesFrom(notification, NewPhotoBrowser::selectedEntriesKey);
    // "All" with nothing selected: nothing to do, and the browser is told so, or it would wait for ever.
    if (entries.empty())
        return m_host.updateArrays();
    warning(&entries);
}
