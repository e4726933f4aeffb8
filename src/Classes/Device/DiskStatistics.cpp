/*
 * Measures the Documents volume's total and free space and the size of the application's home, in
 * units of 2^30 bytes, and stores the latest result behind a mutex for later reads.
 */
#include "src/Classes/Device/DiskStatistics.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <mutex>

namespace {

// 2^30, so a volume of 64 * 2^30 bytes reads as 64.0.
constexpr double bytesPerGB = 1073741824.0;

std::mutex s_mutex;   // guards s_last: the mail measures on the main thread, screens may measure elsewhere
std::optional<DiskStatistics> s_last;

}

DiskStatistics DiskStatistics::measure()
{
    DiskStatistics statistics;
    // If this fails, totalGB and freeGB stay empty and only a warning is logged.
    if (Result<files::DiskSpace> space = files::diskSpace(paths::documents()); space) {
        statistics.totalGB = float(double(space->total) / bytesPerGB);
        statistics.freeGB = float(double(space->available) / bytesPerGB);
    } else {
        zlog::warning("Disk space unknown: ", space.error().message);
    }
    // A failed walk leaves appGB at 0, which looks the same as an empty home.
    if (Result<uint64_t> used = files::folderSize(paths::home()); used)
        statistics.appGB = float(double(*used) / bytesPerGB);
    else
        zlog::warning("Application storage unknown: ", used.error().message);

    // The lock covers only the store, not the measuring above, so concurrent measures can overlap
    // and the last to finish is the one kept.
    std::lock_guard lock(s_mutex);
    s_last = statistics;
    return statistics;
}

std::optional<DiskStatistics> DiskStatistics::last()
{
    std::lock_guard lock(s_mutex);
    // Empty until the first measure completes.
    return s_last;
}
