/*
 * Checks the in-memory response cache: the 404 answer is not kept, and once stored bytes exceed
 * the capacity the least recently read or stored entry is dropped first.
 */
#include "platform/net/URLCache.h"

#include <gtest/gtest.h>

namespace urlcachetests {

TEST(URLCache, KeepsOnlySuccessfulAnswersAndDropsTheLeastRecentlyUsedFirst)
{
    net::URLCache cache;
    cache.setMemoryCapacity(1000);
    net::HttpResponse ok{200, {}, std::vector<uint8_t>(300, 'x'), "", false};
    net::HttpResponse notFound{404, {}, {}, "", false};

    cache.storeCachedResponse("a", ok);
    cache.storeCachedResponse("b", ok);
    cache.storeCachedResponse("missing", notFound);
    EXPECT_FALSE(cache.cachedResponse("missing"));
    ASSERT_TRUE(cache.cachedResponse("a"));   // "a" is now the most recent

    // "a", "b" and "c" fill 900 of the 1000 bytes; "d" adds 300 for 1200, and "b" is oldest
    // because "a" was read after it was stored.
    cache.storeCachedResponse("c", ok);
    cache.storeCachedResponse("d", ok);   // over 1000 bytes: "b" goes first
    EXPECT_FALSE(cache.cachedResponse("b"));
    EXPECT_TRUE(cache.cachedResponse("a"));
    EXPECT_LE(cache.currentMemoryUsage(), 1000u);

    // A capacity of 0 empties the cache at once.
    cache.setMemoryCapacity(0);
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
    EXPECT_FALSE(cache.cachedResponse("a"));
}

}
