/*
 * An in-memory LRU cache of 200 answers keyed by URL. m_entries maps each URL to its answer and to
 * its node in m_recency, which is kept most recent first, and m_usage sums the costOf of every
 * entry. Each method takes m_mutex. Storing and lowering the capacity end with evictLocked, which
 * drops entries from the list's back.
 */
#include "platform/net/URLCache.h"

namespace net {

namespace {

// A 20-byte URL, stored with a 1000-byte body, the same URL as final and one header of 12+10
// bytes, costs 1062.
uint64_t costOf(const std::string& url, const HttpResponse& response)
{
    uint64_t cost = url.size() + response.body.size() + response.url.size();
    for (const auto& [name, value] : response.headers)
        cost += name.size() + value.size();
    return cost;
}

}

URLCache& URLCache::shared()
{
    // Never destroyed: the HTTP client's requests use it from other threads until the very end of the process.
    static auto* cache = new URLCache;
    return *cache;
}

uint64_t URLCache::memoryCapacity() const
{
    std::lock_guard lock(m_mutex);
    return m_memoryCapacity;
}

uint64_t URLCache::diskCapacity() const
{
    std::lock_guard lock(m_mutex);
    return m_diskCapacity;
}

void URLCache::setMemoryCapacity(uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_memoryCapacity = bytes;
    evictLocked();
}

void URLCache::setDiskCapacity(uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_diskCapacity = bytes;
}

std::optional<HttpResponse> URLCache::cachedResponse(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(url);
    if (found == m_entries.end())
        return std::nullopt;
    // A hit moves the URL to the front, so it is evicted last.
    m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    HttpResponse response = found->second.response;
    response.fromCache = true;
    return response;
}

void URLCache::storeCachedResponse(const std::string& url, const HttpResponse& response)
{
    if (response.status != 200)
        return;
    std::lock_guard lock(m_mutex);
    const uint64_t cost = costOf(url, response);
    // An answer larger than the whole capacity is never stored, so at capacity 0 nothing is.
    if (cost > m_memoryCapacity)
        return;
    if (auto old = m_entries.find(url); old != m_entries.end()) {
        // A repeated URL replaces its old entry, whose cost is taken back first so that m_usage
        // stays the sum.
        m_usage -= costOf(url, old->second.response);
        m_recency.erase(old->second.recency);
        m_entries.erase(old);
    }
    m_recency.push_front(url);
    m_entries.emplace(url, Entry{response, m_recency.begin()});
    m_usage += cost;
    evictLocked();
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_recency.clear();
    m_usage = 0;
}

uint64_t URLCache::currentMemoryUsage() const
{
    std::lock_guard lock(m_mutex);
    return m_usage;
}

void URLCache::evictLocked()
{
    while (m_usage > m_memoryCapacity && !m_recency.empty()) {
        const std::string url = m_recency.back();
        m_recency.pop_back();
        auto entry = m_entries.find(url);
        m_usage -= costOf(url, entry->second.response);
        m_entries.erase(entry);
    }
}

}
