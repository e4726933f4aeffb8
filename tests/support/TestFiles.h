#pragma once
#include <cstdint>

// The bound of a test's reads of files it wrote itself, whose sizes it knows: far above any of them.
inline constexpr uint64_t kTestFileBytes = uint64_t(1) << 30;
