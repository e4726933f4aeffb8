/*
 * Checks DiskStatistics::measure. appGB counts what the application's home holds, in documents and
 * in library subfolders alike. Total and free space are optional values that, when present, are
 * consistent, and last() returns the latest measurement.
 */
#include "src/Classes/Device/DiskStatistics.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempHome.h"

#include <vector>

namespace diskstatisticstests {

using DiskStatisticsTest = TempHome;

TEST_F(DiskStatisticsTest, TheApplicationsShareIsWhatItsHomeHolds)
{
    const std::vector<uint8_t> megabyte(1 << 20, 7);
    ASSERT_TRUE(files::writeAtomically(paths::documents() / "a.bin", megabyte));
    std::filesystem::create_directories(paths::library() / "photos");
    ASSERT_TRUE(files::writeAtomically(paths::library() / "photos" / "b.bin", megabyte));

    const DiskStatistics statistics = DiskStatistics::measure();
    // Two 1 MiB files come to 2/1024 GB; the 1e-4 GB tolerance is about 0.1 MB.
    EXPECT_NEAR(statistics.appGB, 2.0 / 1024, 1e-4);
    // totalGB and freeGB are optionals and must both be set before they are dereferenced below.
    ASSERT_TRUE(statistics.totalGB && statistics.freeGB);
    EXPECT_GT(*statistics.totalGB, 0);
    EXPECT_LE(*statistics.freeGB, *statistics.totalGB);
    ASSERT_TRUE(DiskStatistics::last());
    EXPECT_EQ(DiskStatistics::last()->appGB, statistics.appGB);
}

}
