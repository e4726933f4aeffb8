/*
 * Stands in for a store product page. Loading accepts only all-digit identifiers, records each
 * accepted one in a mutex-guarded list for the whole process, and calls the completion
 * synchronously. done tells the delegate only if it is still alive.
 */
#include "platform/services/StoreProductSheet.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {
std::mutex s_mutex;   // guards s_loaded
std::vector<std::string> s_loaded;
}

void StoreProductSheet::loadProductWithIdentifier(const std::string& identifier,
                                                  const std::function<void(Result<void>)>& completion)
{
    const bool valid = !identifier.empty()
        && std::all_of(identifier.begin(), identifier.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!valid) {
        if (completion)
            completion(makeError("No product with the identifier \"" + identifier + "\""));
        return;
    }
    // A rejected identifier leaves the previously loaded one in place.
    m_loadedIdentifier = identifier;
    {
        std::lock_guard lock(s_mutex);
        s_loaded.push_back(identifier);
    }
    if (completion)
        completion({});
}

void StoreProductSheet::done()
{
    if (auto delegate = m_delegate.lock())
        delegate->productViewControllerDidFinish(*this);
}

std::vector<std::string> StoreProductSheet::loadedIdentifiers()
{
    std::lock_guard lock(s_mutex);
    return s_loaded;
}

void StoreProductSheet::clearRecordsForTesting()
{
    std::lock_guard lock(s_mutex);
    s_loaded.clear();
}
