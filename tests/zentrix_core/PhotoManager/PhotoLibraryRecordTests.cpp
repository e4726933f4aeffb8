#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace photolibraryrecordtests {

namespace fs = std::filesystem;
using PhotoLibraryRecordTest = TempHome;

// A record of saves is the photo's (or the recording's) own file: a link put in its place is not read, since the file
// it names elsewhere could claim any asset, and a record written takes the link's place rather than writing through it.
TEST_F(PhotoLibraryRecordTest, ALinkInTheRecordsPlaceIsNeitherReadNorWrittenThrough)
{
    const fs::path elsewhere = home() / "elsewhere.plist";
    const fs::path record = home() / "Documents" / "HighResRecordedFile_SavedToLibrary.plist";
    ASSERT_TRUE(photolibraryrecord::handed(elsewhere, "frame 1 0123456789abcdef", "A1/L0/001", "frame 1"));
    fs::create_directories(record.parent_path());
    fs::create_symlink(elsewhere, record);

    EXPECT_FALSE(photolibraryrecord::handedAs(record, "frame 1 0123456789abcdef"));
    ASSERT_TRUE(photolibraryrecord::handed(record, "frame 2 0123456789abcdef", "B2/L0/001", "frame 2"));
    EXPECT_EQ(photolibraryrecord::handedAs(record, "frame 2 0123456789abcdef"), "B2/L0/001");
    EXPECT_FALSE(fs::is_symlink(record));
    EXPECT_FALSE(photolibraryrecord::handedAs(elsewhere, "frame 2 0123456789abcdef"));
    EXPECT_EQ(photolibraryrecord::handedAs(elsewhere, "frame 1 0123456789abcdef"), "A1/L0/001");
}

}
