#include "src/Classes/PhotoManager/PhotoIdentity.h"

#include "platform/foundation/FileUtil.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_core/PhotoManager/TestDng.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace photoidentitytests {

namespace fs = std::filesystem;

// The names a photo's bytes also go in under beside its own: its "raw.dng" (a RAW photo's), its portrait marker.
struct Companions {
    bool raw = false;
    bool portrait = false;
};

class PhotoIdentityTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        store = std::make_unique<PhotoManager>(home() / "photos");
    }
    void TearDown() override
    {
        store.reset();
        TempHome::TearDown();
    }
    // A photo stored in a group of its own, with its capture time when it has one; its bytes also go in as `companions`
    // say.
    PhotoManager::ItemPtr stored(const plist::Data& photo, std::optional<double> time, Companions companions = {})
    {
        plist::Dict metadata;
        if (time)
            metadata[photofiles::kMetadataTimeKey] = *time;
        return store
            ->addPhoto(photo, metadata, companions.raw ? photo : plist::Data{}, {}, companions.portrait,
                       store->openGroup().value())
            .value();
    }
    // The identity kept with the file at `path`; empty when it has none.
    static std::string kept(const fs::path& path)
    {
        char value[256];
        const ssize_t size = ::getxattr(path.c_str(), photoidentity::kAttributeName, value, sizeof value);
        return size > 0 ? std::string(value, size_t(size)) : std::string();
    }

    std::unique_ptr<PhotoManager> store;
    const plist::Data jpeg{0xff, 0xd8, 0xff, 0xd9};
};

// A photo's identity is what it is, kept with its own file: asked again, or with its metadata lost since, it is the
// same; another photo later stored in the same folder is another (its capture time tells); a photo file that has a
// name elsewhere (a person's hard link) is not written to, and is known by its folder and metadata as earlier versions
// knew it.
TEST_F(PhotoIdentityTest, APhotosIdentityStaysWithItsFileAndNothingIsWrittenThroughAnotherName)
{
    const auto first = stored(jpeg, 1704067200.25);
    const std::string identity = photoidentity::identityOf(*first);
    EXPECT_EQ(identity, "0001/0001 taken 1704067200.25");
    ASSERT_TRUE(fs::remove(first->photoPathWithType(photofiles::kMetadata)));
    EXPECT_EQ(photoidentity::identityOf(*first), identity);
    EXPECT_EQ(photolibraryrecord::sourceOf(*first, photolibraryrecord::kUnfiltered),
              "photo " + identity + " as unfiltered");

    ASSERT_TRUE(store->removeAll());
    const auto later = stored(jpeg, 1704070800.5);
    ASSERT_EQ(later->photoFullPath(), first->photoFullPath());
    EXPECT_NE(photoidentity::identityOf(*later), identity);

    const fs::path elsewhere = home() / "kept.jpg";
    ASSERT_TRUE(files::writeAtomically(elsewhere, jpeg));
    const auto linked = stored(jpeg, 1704074400.75);
    ASSERT_TRUE(fs::remove(linked->photoFullPath()));
    fs::create_hard_link(elsewhere, linked->photoFullPath());
    EXPECT_EQ(photoidentity::identityOf(*linked), photoidentity::placeOf(*linked) + " taken 1704074400.75");
    EXPECT_EQ(kept(elsewhere), "") << "written through the person's name";
}

// A RAW photo's file has second names of its own, its "raw.dng" and a portrait's marker: its identity is kept with it
// as any photo's is, and stays when its metadata is lost. Once it also has a name elsewhere (a person's hard link)
// nothing is written to it, also when its own companions are copies of it rather than its names (as a restore that
// keeps no links leaves them), which are none of its names.
TEST_F(PhotoIdentityTest, AnIdentityIsKeptWithAFileWhoseOtherNamesAreItsOwnCompanions)
{
    const plist::Data dng = testdng::writeDng();
    struct Case {
        const char* what;
        Companions companions;
    };
    for (const Case& c : {Case{"a RAW photo", {true, false}}, Case{"a portrait", {false, true}},
                          Case{"a RAW portrait", {true, true}}}) {
        SCOPED_TRACE(c.what);
        const auto photo = stored(dng, 1709644029.5, c.companions);
        ASSERT_GT(fs::hard_link_count(photo->photoFullPath()), 1u);
        const std::string identity = photoidentity::identityOf(*photo);
        EXPECT_EQ(identity, photoidentity::placeOf(*photo) + " taken 1709644029.5");
        EXPECT_EQ(kept(photo->photoFullPath()), identity);
        ASSERT_TRUE(fs::remove(photo->photoPathWithType(photofiles::kMetadata)));
        EXPECT_EQ(photoidentity::identityOf(*photo), identity);

        const auto linked = stored(dng, 1709644030.5, c.companions);
        const fs::path elsewhere = home() / "kept.dng";
        fs::remove(elsewhere);
        fs::create_hard_link(linked->photoFullPath(), elsewhere);
        EXPECT_EQ(photoidentity::identityOf(*linked), photoidentity::placeOf(*linked) + " taken 1709644030.5");
        EXPECT_EQ(kept(elsewhere), "") << "written through the person's name";

        const auto copied = stored(dng, 1709644031.5, c.companions);
        for (const fs::path& companion : {copied->rawPhotoPath(), copied->portraitPhotoPath()})
            if (fs::exists(companion)) {
                ASSERT_TRUE(fs::remove(companion));
                fs::copy_file(copied->photoFullPath(), companion);
            }
        const fs::path elsewhereToo = home() / "kept too.dng";
        fs::remove(elsewhereToo);
        fs::create_hard_link(copied->photoFullPath(), elsewhereToo);
        EXPECT_EQ(photoidentity::identityOf(*copied), photoidentity::placeOf(*copied) + " taken 1709644031.5");
        EXPECT_EQ(kept(elsewhereToo), "") << "written through the person's name, a copy taken for the file's own";
    }
}

// A photo whose metadata holds no capture time has a unique mark in its place, so that another photo without one
// stored later in the same folder is another; and what the attribute held that is no identity (another program's
// bytes) is replaced by the photo's identity.
TEST_F(PhotoIdentityTest, APhotoWithoutACaptureTimeIsStillAnotherPhotoAndAForeignValueIsReplaced)
{
    const auto first = stored(jpeg, std::nullopt);
    const std::string identity = photoidentity::identityOf(*first);
    EXPECT_TRUE(identity.starts_with(photoidentity::placeOf(*first) + " stored ")) << identity;
    EXPECT_EQ(photoidentity::identityOf(*first), identity);
    ASSERT_TRUE(store->removeAll());
    const auto later = stored(jpeg, std::nullopt);
    ASSERT_EQ(later->photoFullPath(), first->photoFullPath());
    EXPECT_NE(photoidentity::identityOf(*later), identity);

    const auto foreign = stored(jpeg, 1704067200.25);
    const char value[] = {'\x01', 'x', '\n'};
    ASSERT_EQ(::setxattr(foreign->photoFullPath().c_str(), photoidentity::kAttributeName, value, sizeof value, 0), 0);
    const std::string given = photoidentity::identityOf(*foreign);
    EXPECT_EQ(given, photoidentity::placeOf(*foreign) + " taken 1704067200.25");
    EXPECT_EQ(kept(foreign->photoFullPath()), given);
}

}
