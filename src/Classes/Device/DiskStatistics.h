#pragma once
#include <optional>

// The storage figures of the support mail, in units of 2^30 bytes: the Documents folder's volume (total and
// free) and what the application's home holds.
struct DiskStatistics {
    std::optional<float> totalGB;   // none when the volume's figures cannot be read
    std::optional<float> freeGB;
    float appGB = 0;

    // Measures now, on the calling thread (the home is walked file by file), and keeps the result as the last
    // statistics.
    static DiskStatistics measure();
    static std::optional<DiskStatistics> last();
};
