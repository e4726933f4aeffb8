/*
 * Carries the browser's traffic with the screen that opened it over the default notification
 * centre. The post functions put one PreviewEntry, or a vector of them, in the notification's
 * objects. The observe functions register a closure that takes the entries back out by their exact
 * type before calling the handler. Saved and deleted observers share one path that drops entries
 * without a photo. Each registration belongs to an Observation, which removes it on reset or
 * destruction.
 */
#include "src/Classes/PhotoBrowser/PhotoBrowserNotifications.h"

#include <algorithm>
#include <iterator>

namespace browsernotes {

namespace {

// The entries travel as they are, the details no plist holds: a selection change one entry, a request a list.
template<typename Entries>
const Entries* entriesOf(const Notification& notification)
{
    // The pointer form of any_cast gives null instead of throwing when the objects hold another
    // type or nothing, so a single entry asked for as a vector also comes back null.
    return std::any_cast<Entries>(&notification.objects);
}

Observation observeEntries(const char* name, std::function<void(const std::vector<PreviewEntry>&)> handler)
{
    return Observation(NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [handler = std::move(handler)](const Notification& notification) {
            // Only entries with a photo can be saved or deleted.
            std::vector<PreviewEntry> entries;
            // With nothing usable posted the list stays empty and the handler is still called.
            // Example: posted [A, an entry with a null item] reaches the handler as [A].
            if (const auto* posted = entriesOf<std::vector<PreviewEntry>>(notification))
                std::copy_if(posted->begin(), posted->end(), std::back_inserter(entries),
                             [](const PreviewEntry& entry) { return entry.item != nullptr; });
            handler(entries);
        }));
}

}

Observation& Observation::operator=(Observation&& other) noexcept
{
    // Without this check a self-move would remove its own registration and then take back a token
    // that is already empty.
    if (this != &other) {
        // The registration held until now is removed before the other's token is adopted, so it is
        // not left live with no owner.
        reset();
        m_token = std::exchange(other.m_token, std::nullopt);
    }
    return *this;
}

void Observation::reset()
{
    // The token is cleared as it is removed, so a second reset or the destructor after a reset
    // does nothing.
    if (m_token)
        NotificationCenter::defaultCenter().removeObserver(*std::exchange(m_token, std::nullopt));
}

void postSelectUnselect(const void* browser, const PreviewEntry& entry)
{
    // The entry travels by value as the objects, with the browser as sender.
    NotificationCenter::defaultCenter().post(selectUnselectNotification, browser, {}, entry);
}

void postSaved(const void* browser, const std::vector<PreviewEntry>& entries)
{
    NotificationCenter::defaultCenter().post(savedNotification, browser, {}, entries);
}

void postDeleted(const void* browser, const std::vector<PreviewEntry>& entries)
{
    NotificationCenter::defaultCenter().post(deletedNotification, browser, {}, entries);
}

void postSaveDeleteCompleted(const void* screen)
{
    // The completion carries no objects, and its handler receives nothing but the call.
    NotificationCenter::defaultCenter().post(saveDeleteCompletedNotification, screen);
}

Observation observeSelectUnselect(std::function<void(const PreviewEntry&)> handler)
{
    // A null object means every sender's post of this name is delivered.
    return Observation(NotificationCenter::defaultCenter().addObserver(
        selectUnselectNotification, nullptr, [handler = std::move(handler)](const Notification& notification) {
            const PreviewEntry* entry = entriesOf<PreviewEntry>(notification);
            // A post without an entry gives a default one: no photo, no filter, isSelected true.
            handler(entry ? *entry : PreviewEntry{});
        }));
}

Observation observeSaved(std::function<void(const std::vector<PreviewEntry>&)> handler)
{
    return observeEntries(savedNotification, std::move(handler));
}

Observation observeDeleted(std::function<void(const std::vector<PreviewEntry>&)> handler)
{
    return observeEntries(deletedNotification, std::move(handler));
}

Observation observeSaveDeleteCompleted(std::function<void()> handler)
{
    // The notification itself is ignored, so whatever it carries never reaches the handler.
    return Observation(NotificationCenter::defaultCenter().addObserver(
        saveDeleteCompletedNotification, nullptr, [handler = std::move(handler)](const Notification&) { handler(); }));
}

}
