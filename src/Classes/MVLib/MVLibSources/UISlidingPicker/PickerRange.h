#pragma once
#include <algorithm>

// A run of item indexes (location, length), as the pickers' loaded and visible ranges.
struct PickerRange {
    int location = 0;
    int length = 0;

    int end() const { return location + length; }   // one past the last
    bool contains(int index) const { return index >= location && index < end(); }
    PickerRange intersection(const PickerRange& other) const
    {
        int from = std::max(location, other.location), to = std::min(end(), other.end());
        return to > from ? PickerRange{from, to - from} : PickerRange{};
    }
    bool operator==(const PickerRange&) const = default;
};
