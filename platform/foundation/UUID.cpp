/*
 * Builds a version 4 UUID from two 64-bit draws of one shared generator, seeded once from
 * std::random_device. The mutex guards the generator, and the version and variant bits are set
 * before formatting.
 */
#include "platform/foundation/UUID.h"

#include <cstdio>
#include <mutex>
#include <random>

std::string newUUIDString()
{
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    uint64_t high, low;
    {
        std::lock_guard lock(mutex);
        high = generator();
        low = generator();
    }
    high = (high & ~0xf000ULL) | 0x4000ULL;       // version 4
    low = (low & ~(3ULL << 62)) | (2ULL << 62);   // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(high >> 32), unsigned(high >> 16 & 0xffff),
                  unsigned(high & 0xffff), unsigned(low >> 48),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}
