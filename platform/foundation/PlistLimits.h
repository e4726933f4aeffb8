#pragma once
#include <cstddef>

// Bounds that keep hostile property lists and archives from exhausting the stack or memory.
namespace plist {

inline constexpr int kMaxNestingDepth = 512;
// Values made while reading one file; shared objects count each time they are copied in.
inline constexpr size_t kMaxValuesPerFile = size_t(1) << 21;

}
