#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/PropertyList.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoIdentity.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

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

// A photo's identity is what it is, kept with its own file: asked again, or with its metadata lost since, it is the
// same; another photo later stored in the same folder is another (its capture time tells); a photo file that has a
// name elsewhere (a person's hard link) is not written to, and is known by its folder and metadata as earlier versions
// knew it.
TEST_F(PhotoLibraryRecordTest, APhotosIdentityStaysWithItsFileAndNothingIsWrittenThroughAnotherName)
{
    namespace fs = std::filesystem;
    PhotoManager store(home() / "photos");
    const plist::Data photo{0xff, 0xd8, 0xff, 0xd9};
    auto stored = [&](double time) {
        return store
            .addPhoto(photo, plist::Dict{{photofiles::kMetadataTimeKey, time}}, {}, {}, false,
                      store.openGroup().value())
            .value();
    };
    const auto first = stored(1704067200.25);
    const std::string identity = photoidentity::identityOf(*first);
    EXPECT_EQ(identity, "0001/0001 taken 1704067200.25");
    ASSERT_TRUE(fs::remove(first->photoPathWithType(photofiles::kMetadata)));
    EXPECT_EQ(photoidentity::identityOf(*first), identity);
    EXPECT_EQ(photolibraryrecord::sourceOf(*first, photolibraryrecord::kUnfiltered),
              "photo " + identity + " as unfiltered");

    ASSERT_TRUE(store.removeAll());
    const auto later = stored(1704070800.5);
    ASSERT_EQ(later->photoFullPath(), first->photoFullPath());
    EXPECT_NE(photoidentity::identityOf(*later), identity);

    const fs::path elsewhere = home() / "kept.jpg";
    ASSERT_TRUE(files::writeAtomically(elsewhere, photo));
    const auto linked = stored(1704074400.75);
    ASSERT_TRUE(fs::remove(linked->photoFullPath()));
    fs::create_hard_link(elsewhere, linked->photoFullPath());
    EXPECT_EQ(photoidentity::identityOf(*linked), photoidentity::placeOf(*linked) + " taken 1704074400.75");
    char value[256];
    EXPECT_LT(::getxattr(elsewhere.c_str(), photoidentity::kAttributeName, value, sizeof value), 0)
        << "written through the person's name";
}

}
