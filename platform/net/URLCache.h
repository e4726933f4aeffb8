#pragma once
#include "platform/net/HttpClient.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace net {

// The shared cache of successful GET answers by URL, kept in memory up to its memory capacity (the least
// recently used answers go first). The disk capacity is kept for whoever asks; nothing is written to disk.
class URLCache {
public:
    static URLCache& shared();

    uint64_t memoryCapacity() const;
    uint64_t diskCapacity() const;
    // Lowering the memory capacity drops answers until the rest fits; 0 empties and disables the cache.
    void setMemoryCapacity(uint64_t bytes);
    void setDiskCapacity(uint64_t bytes);

    std::optional<HttpResponse> cachedResponse(const std::string& url);
    // Only a 200 answer that fits the capacity is kept.
    void storeCachedResponse(const std::string& url, const HttpResponse& response);
    void removeAllCachedResponses();

    uint64_t currentMemoryUsage() const;

private:
    void evictLocked();

    mutable std::mutex m_mutex;   // guards everything below: answers are cached from every queue
    uint64_t m_memoryCapacity = 4 * 1024 * 1024;
    uint64_t m_diskCapacity = 20 * 1024 * 1024;
    uint64_t m_usage = 0;
    std::list<std::string> m_recency;   // most recently used first
    struct Entry {
        HttpResponse response;
        std::list<std::string>::iterator recency;
    };
    std::map<std::string, Entry> m_entries;
};

}
