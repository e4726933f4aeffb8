#include "src/Classes/PhotoBrowser/PhotoBrowserNotifications.h"

#include <map>

namespace browsernotes {

namespace {

constexpr char itemKey[] = "item";
constexpr char filterKey[] = "filter";
constexpr char isSelectedKey[] = "isSelected";
constexpr char selectedEntriesKey[] = "selectedImageFileName";

// A userInfo holds no photo or filter records, so a post lends its entries' records to the observers: each entry
// names them by a number, and the loan ends when the post returns, delivery being synchronous. Main thread only.
std::map<int64_t, std::shared_ptr<PhotoItem>> lentPhotos;
std::map<int64_t, std::shared_ptr<FilterItem>> lentFilters;
int64_t nextLoan = 1;

class EntryLoan {
public:
    EntryLoan() = default;
    EntryLoan(const EntryLoan&) = delete;
    EntryLoan& operator=(const EntryLoan&) = delete;
    ~EntryLoan()
    {
        for (int64_t number : m_numbers) {
            lentPhotos.erase(number);
            lentFilters.erase(number);
        }
    }

    plist::Dict lend(const PreviewEntry& entry)
    {
        const int64_t number = nextLoan++;
        m_numbers.push_back(number);
        plist::Dict info{{isSelectedKey, entry.isSelected ? "YES" : "NO"}};
        if (entry.item) {
            lentPhotos[number] = entry.item;
            info[itemKey] = number;
        }
        if (entry.filter) {
            lentFilters[number] = entry.filter;
            info[filterKey] = number;
        }
        return info;
    }

private:
    std::vector<int64_t> m_numbers;
};

template<typename Record>
std::shared_ptr<Record> borrowed(const std::map<int64_t, std::shared_ptr<Record>>& lent, const plist::Value& number)
{
    const int64_t* loan = number.integerPtr();
    const auto found = loan ? lent.find(*loan) : lent.end();
    return found == lent.end() ? nullptr : found->second;
}

PreviewEntry entryFrom(const plist::Value& info)
{
    return {borrowed(lentPhotos, info[itemKey]), borrowed(lentFilters, info[filterKey]),
            info[isSelectedKey].stringOr("") == "YES"};
}

void postEntries(const char* name, const void* browser, const std::vector<PreviewEntry>& entries)
{
    EntryLoan loan;
    plist::Array infos;
    for (const PreviewEntry& entry : entries)
        infos.emplace_back(loan.lend(entry));
    NotificationCenter::defaultCenter().post(name, browser, {{selectedEntriesKey, std::move(infos)}});
}

Observation observeEntries(const char* name, std::function<void(const std::vector<PreviewEntry>&)> handler)
{
    return Observation(NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [handler = std::move(handler)](const Notification& notification) {
            std::vector<PreviewEntry> entries;
            const auto found = notification.userInfo.find(selectedEntriesKey);
            if (const plist::Array* infos = found == notification.userInfo.end() ? nullptr : found->second.arrayPtr())
                for (const plist::Value& info : *infos)
                    if (PreviewEntry entry = entryFrom(info); entry.item)
                        entries.push_back(std::move(entry));
            handler(entries);
        }));
}

}

Observation& Observation::operator=(Observation&& other) noexcept
{
    if (this != &other) {
        reset();
        m_token = std::exchange(other.m_token, std::nullopt);
    }
    return *this;
}

void Observation::reset()
{
    if (m_token)
        NotificationCenter::defaultCenter().removeObserver(*std::exchange(m_token, std::nullopt));
}

void postSelectUnselect(const void* browser, const PreviewEntry& entry)
{
    EntryLoan loan;
    NotificationCenter::defaultCenter().post(selectUnselectNotification, browser, loan.lend(entry));
}

void postSaved(const void* browser, const std::vector<PreviewEntry>& entries)
{
    postEntries(savedNotification, browser, entries);
}

void postDeleted(const void* browser, const std::vector<PreviewEntry>& entries)
{
    postEntries(deletedNotification, browser, entries);
}

void postSaveDeleteCompleted(const void* screen)
{
    NotificationCenter::defaultCenter().post(saveDeleteCompletedNotification, screen);
}

Observation observeSelectUnselect(std::function<void(const PreviewEntry&)> handler)
{
    return Observation(NotificationCenter::defaultCenter().addObserver(
        selectUnselectNotification, nullptr, [handler = std::move(handler)](const Notification& notification) {
            handler(entryFrom(plist::Value(notification.userInfo)));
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
    return Observation(NotificationCenter::defaultCenter().addObserver(
        saveDeleteCompletedNotification, nullptr, [handler = std::move(handler)](const Notification&) { handler(); }));
}

}
