#pragma once
#include <cstddef>

// Bounds that keep hostile property lists and archives from exhausting the stack or memory.
namespace plist {

inline constexpr int kMaxNestingDepth = 512;
// Values made while reading one file; shared objects count each time they are copied in.
inline constexpr size_t kMaxValuesPerFile = size_t(1) << 21;

// What reading one file may build, in bytes: a floor every ordinary file stays far below, and a share of the
// file's own size, since a value a file refers to many times is copied each time and a few kilobytes of
// references could otherwise build gigabytes.
inline constexpr size_t kExpansionFloor = size_t(32) << 20;
inline constexpr size_t kExpansionPerFileByte = 64;
// What one value costs beside its text or bytes: about the size of a value and of its place in a collection.
inline constexpr size_t kExpansionPerValue = 64;

class ExpansionBudget {
public:
    explicit ExpansionBudget(size_t fileSize) : m_left(kExpansionFloor + fileSize * kExpansionPerFileByte) {}

    // Takes one value holding `payloadBytes` of text or data from the budget; false once it would be overspent.
    bool spend(size_t payloadBytes)
    {
        if (payloadBytes > m_left || kExpansionPerValue > m_left - payloadBytes)
            return false;
        m_left -= payloadBytes + kExpansionPerValue;
        return true;
    }

private:
    size_t m_left;
};

}
