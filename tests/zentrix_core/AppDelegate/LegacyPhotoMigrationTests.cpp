/*
 * Checks legacy::updateDB, which moves photos an old version kept loose in the Library folder,
 * named by lists in user defaults, into a PhotoManager store. Folders of the new folder list
 * become groups, photos no folder places come in as one run after them, and a failed move keeps
 * the photo, its file and its list entries for the next call. Names that are links, reach out of
 * the folder or are not pictures are dropped with one counted log line, and once nothing is left
 * the legacy keys are removed. Each case gets a fresh store under library/photos.
 */
#include "src/Classes/AppDelegate/LegacyPhotoMigration.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <map>

namespace legacyphotomigrationtests {

namespace fs = std::filesystem;

namespace {

class LegacyPhotoMigrationTest : public TempHome {
protected:
    fs::path library;
    std::unique_ptr<PhotoManager> store;

    void SetUp() override
    {
        TempHome::SetUp();
        // Read after the base setup; its parent is the case's home, which the "../outside.jpg"
        // name below relies on to reach home()/outside.jpg.
        library = paths::library();
        store = std::make_unique<PhotoManager>(library / "photos");
    }
    void TearDown() override
    {
        store.reset();
        TempHome::TearDown();
    }

    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // What an old version kept as a photo: a JPEG's signature, then a text naming it.
    static std::string photoBytes(const std::string& name) { return "\xff\xd8\xff photo " + name; }

    // Loose photos with their thumbnails in the Library folder, named by the old lists.
    void writeLegacyPhotos(const std::vector<std::string>& names)
    {
        // Both name lists get the same names; the timestamps go by the thumbnail's name, from 1000
        // up in list order, so IMG_1 gets 1000 and IMG_2 1001, the values the cases read back from
        // the photos' metadata.
        plist::Array list;
        plist::Dict stamps;
        double time = 1000;
        for (const std::string& name : names) {
            std::ofstream(library / name) << photoBytes(name);
            const std::string thumb = fs::path(name).stem().string() + "_thumb.jpg";
            std::ofstream(library / thumb) << "thumb";
            stamps[thumb] = time++;
            list.push_back(name);
        }
        defaults().setObject(list, keys::imageNamesArray);
        defaults().setObject(list, keys::fullImageNamesArray);
        defaults().setObject(stamps, keys::imageTimestampsArray);
        // Only the old folder list is written here; with it alone the photos come in as a single
        // run, so cases that want groups set the new list themselves.
        defaults().setObject(plist::Array{plist::Dict{{"FolderName", "old"}}}, keys::foldersArray);
    }

    static plist::Dict folder(const std::string& start, const std::string& end)
    {
        // FolderName repeats the start, and NumberOfImages is 2 whatever the run from StartName to
        // EndName holds.
        return {{"StartName", start}, {"EndName", end}, {"FolderName", start}, {"NumberOfImages", 2}, {"Flag", false}};
    }

    // The photo count of each of the store's groups, in the store's order: {2, 1} is a group of
    // two, then a group of one.
    std::vector<size_t> groupSizes() const
    {
        std::vector<size_t> sizes;
        for (const auto& group : store->groups())
            sizes.push_back(group->subItems().size());
        return sizes;
    }

    // The store's own move, but for the photo `name`, which the disk refuses.
    legacy::PhotoMove refusingTheMoveOf(const std::string& name)
    {
        // The closure holds `this` and calls the fixture's store, so it is valid only while the
        // case runs; the refused move fails with ENOSPC, as on a full disk.
        return [this, name](const fs::path& source, const plist::Dict& metadata,
                            const PhotoManager::GroupPtr& group) -> Result<PhotoManager::ItemPtr> {
            if (source.filename() == name)
                return makeError("No space left on device", ENOSPC);
            return store->movePhotoFromPath(source, metadata, group);
        };
    }

    // True only when all five legacy keys, the old and the new folder lists among them, are
    // absent.
    bool legacyKeysGone()
    {
        for (const char* key : {keys::imageNamesArray, keys::fullImageNamesArray, keys::imageTimestampsArray,
                                keys::foldersArrayNew, keys::foldersArray})
            if (defaults().hasKey(key))
                return false;
        return true;
    }
};

}

TEST_F(LegacyPhotoMigrationTest, EachOldFolderBecomesAGroupWithTheTimesOfItsPhotos)
{
    writeLegacyPhotos({"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"});
    // Two folders, IMG_1 to IMG_2 and IMG_3 alone, give groups of two and one.
    defaults().setObject(plist::Array{folder("IMG_1.jpg", "IMG_2.jpg"), folder("IMG_3.jpg", "IMG_3.jpg")},
                         keys::foldersArrayNew);

    const auto outcome = legacy::updateDB(defaults(), *store, library);

    EXPECT_EQ(outcome.moved, 3);
    EXPECT_EQ(outcome.kept, 0);
    EXPECT_EQ(groupSizes(), (std::vector<size_t>{2, 1}));
    const auto photos = store->allPhotos();
    ASSERT_EQ(photos.size(), 3u);
    // photos[1] is IMG_2, whose thumbnail was stamped 1001; that time comes over into its
    // metadata.
    EXPECT_EQ((*photos[1]->photoMetadata())["time"], plist::Value(1001.0));
    const std::string moved = photoBytes("IMG_3.jpg");
    EXPECT_EQ(*photos[2]->photoFullData(), plist::Data(moved.begin(), moved.end()));
    // The thumbnails go with the photos: IMG_2_thumb.jpg is gone too.
    for (const char* gone : {"IMG_1.jpg", "IMG_2_thumb.jpg", "IMG_3.jpg"})
        EXPECT_FALSE(fs::exists(library / gone)) << gone;
    // The folder list turns folder creation on; the next case, without one, leaves it off.
    EXPECT_TRUE(defaults().boolForKey(keys::createFoldersIsOn));
    EXPECT_TRUE(legacyKeysGone());
    EXPECT_TRUE(UserDefaults(defaults().file()).objectForKey(keys::createFoldersIsOn).has_value());   // synchronised
}

TEST_F(LegacyPhotoMigrationTest, WithoutAFolderListTheWholeListIsOneRun)
{
    writeLegacyPhotos({"IMG_1.jpg", "IMG_2.jpg"});
    EXPECT_EQ(legacy::updateDB(defaults(), *store, library).moved, 2);
    EXPECT_EQ(groupSizes(), std::vector<size_t>{2});
    EXPECT_FALSE(defaults().boolForKey(keys::createFoldersIsOn));
    EXPECT_TRUE(legacyKeysGone());

    // A folder naming a photo of no list places nothing: its photos come in all the same (below).
    writeLegacyPhotos({"IMG_5.jpg", "IMG_6.jpg"});
    defaults().setObject(plist::Array{folder("missing.jpg", "IMG_6.jpg")}, keys::foldersArrayNew);
    EXPECT_EQ(legacy::updateDB(defaults(), *store, library).moved, 2);
    // The second call adds a group of two beside the first call's group, which stays.
    EXPECT_EQ(groupSizes(), (std::vector<size_t>{2, 2}));
    EXPECT_TRUE(legacyKeysGone());
}

// The photos the lists name that no folder places (a folder ending before it starts, names after the last folder)
// are never dropped with the lists: they come in as a run of their own after the folders', and one whose move
// fails stays in the lists, in no folder, to come in so at the next run.
TEST_F(LegacyPhotoMigrationTest, PhotosNoFolderPlacesComeInAsARunOfTheirOwn)
{
    writeLegacyPhotos({"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_4.jpg", "IMG_5.jpg"});
    // The first folder ends before it starts and places nothing; the second places IMG_4 alone.
    // IMG_1, IMG_3 and IMG_5 come in as the run after it, and IMG_2, refused, stays behind: moved
    // 4, kept 1, groups {1, 3}.
    defaults().setObject(plist::Array{folder("IMG_3.jpg", "IMG_1.jpg"), folder("IMG_4.jpg", "IMG_4.jpg")},
                         keys::foldersArrayNew);

    const auto first = legacy::updateDB(defaults(), *store, library, refusingTheMoveOf("IMG_2.jpg"));
    EXPECT_EQ(first.moved, 4);
    EXPECT_EQ(first.kept, 1);
    EXPECT_EQ(groupSizes(), (std::vector<size_t>{1, 3}));
    EXPECT_EQ((*store->allPhotos()[1]->photoMetadata())["time"], plist::Value(1000.0));   // IMG_1, in list order
    EXPECT_EQ(defaults().arrayForKey(keys::fullImageNamesArray), plist::Array{"IMG_2.jpg"});
    // The folder list is left empty, so the next call takes IMG_2 as a run of its own, a third
    // group.
    EXPECT_EQ(defaults().arrayForKey(keys::foldersArrayNew), plist::Array{});

    const auto second = legacy::updateDB(defaults(), *store, library);
    EXPECT_EQ(second.moved, 1);
    EXPECT_EQ(groupSizes(), (std::vector<size_t>{1, 3, 1}));
    EXPECT_TRUE(legacyKeysGone());
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg", "IMG_5.jpg"})
        EXPECT_FALSE(fs::exists(library / name)) << name;
}

// Lists naming a hundred thousand photos long gone say so in one line with the count, not a line each.
TEST_F(LegacyPhotoMigrationTest, NamesPassedOverAreToldOnceWithTheirCount)
{
    writeLegacyPhotos({"IMG_1.jpg"});
    plist::Array names{"IMG_1.jpg"};
    for (int i = 0; i < 100'000; ++i)
        names.push_back("gone_" + std::to_string(i) + ".jpg");
    defaults().setObject(names, keys::fullImageNamesArray);
    LogCapture log;

    EXPECT_EQ(legacy::updateDB(defaults(), *store, library).moved, 1);
    const std::vector<std::string> lines = log.lines();
    // Fewer than ten lines in all, the 100000 names told together in one.
    EXPECT_LT(lines.size(), 10u);
    EXPECT_TRUE(log.containsPart("100000 legacy photos gone, their names dropped (the first: gone_0.jpg)"));
    EXPECT_TRUE(legacyKeysGone());
}

TEST_F(LegacyPhotoMigrationTest, AFailedMoveKeepsThePhotoAndItsListsForTheNextRun)
{
    writeLegacyPhotos({"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"});
    // One folder from IMG_1 to IMG_3, with IMG_2 in the middle refused.
    defaults().setObject(plist::Array{folder("IMG_1.jpg", "IMG_3.jpg")}, keys::foldersArrayNew);

    const auto first = legacy::updateDB(defaults(), *store, library, refusingTheMoveOf("IMG_2.jpg"));

    EXPECT_EQ(first.moved, 2);
    EXPECT_EQ(first.kept, 1);
    EXPECT_TRUE(fs::exists(library / "IMG_2.jpg"));
    EXPECT_TRUE(fs::exists(library / "IMG_2_thumb.jpg"));
    EXPECT_TRUE(defaults().hasKey(keys::imageNamesArray));
    EXPECT_EQ(defaults().arrayForKey(keys::fullImageNamesArray), plist::Array{"IMG_2.jpg"});
    // The folder narrows to the one photo left, IMG_2 to IMG_2, and keeps its FolderName IMG_1.
    const plist::Array folders = defaults().arrayForKey(keys::foldersArrayNew);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]["StartName"], plist::Value("IMG_2.jpg"));
    EXPECT_EQ(folders[0]["EndName"], plist::Value("IMG_2.jpg"));
    EXPECT_EQ(folders[0]["FolderName"], plist::Value("IMG_1.jpg"));

    const auto second = legacy::updateDB(defaults(), *store, library);
    EXPECT_EQ(second.moved, 1);
    // IMG_2 comes in as a new group of one beside the group of two, not into it, and keeps its
    // time 1001: its timestamp stayed in the defaults between the calls.
    EXPECT_EQ(groupSizes(), (std::vector<size_t>{2, 1}));
    EXPECT_EQ((*store->allPhotos()[2]->photoMetadata())["time"], plist::Value(1001.0));
    EXPECT_TRUE(legacyKeysGone());
}

TEST_F(LegacyPhotoMigrationTest, AGroupWhosePhotosAllFailToMoveIsRemoved)
{
    writeLegacyPhotos({"IMG_1.jpg", "IMG_2.jpg"});
    defaults().setObject(plist::Array{folder("IMG_1.jpg", "IMG_1.jpg"), folder("IMG_2.jpg", "IMG_2.jpg")},
                         keys::foldersArrayNew);

    // IMG_1's folder would be an empty group after its only move fails, so it is removed, leaving
    // one group of one.
    const auto outcome = legacy::updateDB(defaults(), *store, library, refusingTheMoveOf("IMG_1.jpg"));

    EXPECT_EQ(outcome.moved, 1);
    EXPECT_EQ(outcome.kept, 1);
    EXPECT_EQ(groupSizes(), std::vector<size_t>{1});
}

TEST_F(LegacyPhotoMigrationTest, ANameInTwoOverlappingFoldersIsTriedOnce)
{
    writeLegacyPhotos({"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"});
    // IMG_2 lies in both folders.
    defaults().setObject(plist::Array{folder("IMG_1.jpg", "IMG_2.jpg"), folder("IMG_2.jpg", "IMG_3.jpg")},
                         keys::foldersArrayNew);
    std::map<std::string, int> tries;
    auto failingSecond = [&](const fs::path& source, const plist::Dict& metadata,
                             const PhotoManager::GroupPtr& group) -> Result<PhotoManager::ItemPtr> {
        ++tries[source.filename().string()];
        if (source.filename() == "IMG_2.jpg")
            return makeError("No space left on device", ENOSPC);
        return store->movePhotoFromPath(source, metadata, group);
    };

    const auto outcome = legacy::updateDB(defaults(), *store, library, failingSecond);

    // Each file is tried exactly once, IMG_2 too though it fails and sits in two folders; each
    // folder ends with its one other photo, groups {1, 1}.
    EXPECT_EQ(tries, (std::map<std::string, int>{{"IMG_1.jpg", 1}, {"IMG_2.jpg", 1}, {"IMG_3.jpg", 1}}));
    EXPECT_EQ(outcome.moved, 2);
    EXPECT_EQ(outcome.kept, 1);
    EXPECT_EQ(defaults().arrayForKey(keys::fullImageNamesArray), plist::Array{"IMG_2.jpg"});
    EXPECT_EQ(groupSizes(), (std::vector<size_t>{1, 1}));
}

// Neither a name reaching out of the Library folder nor a link in a name's place brings anything into the store:
// each is skipped with a line, and what they lead to is left as it is.
TEST_F(LegacyPhotoMigrationTest, NamesThatReachOutsideTheLibraryAreNeverMoved)
{
    writeLegacyPhotos({"IMG_1.jpg"});
    fs::create_directories(library / "sub");
    std::ofstream(home() / "outside.jpg") << "not a legacy photo";
    std::ofstream(library / "sub" / "IMG.jpg") << "nested";
    fs::create_symlink(home() / "outside.jpg", library / "IMG_link.jpg");
    fs::create_symlink(library / "sub", library / "IMG_folder.jpg");
    // Of the six names only IMG_1 is a plain picture in the folder: the others are a parent step,
    // a nested path, a name with no file, a link to a file outside and a link to a folder.
    const plist::Array names{"../outside.jpg", "sub/IMG.jpg",  "IMG_1.jpg",
                             "gone.jpg",       "IMG_link.jpg", "IMG_folder.jpg"};
    defaults().setObject(names, keys::fullImageNamesArray);
    LogCapture log;

    const auto outcome = legacy::updateDB(defaults(), *store, library);

    EXPECT_EQ(outcome.moved, 1);
    // Nothing is kept: skipped names leave the lists, unlike a failed move's photo.
    EXPECT_EQ(outcome.kept, 0);
    EXPECT_TRUE(fs::exists(home() / "outside.jpg"));
    EXPECT_TRUE(fs::exists(library / "sub" / "IMG.jpg"));
    EXPECT_TRUE(fs::is_symlink(library / "IMG_link.jpg"));
    // The count is 2, the two links, the first of them in list order named.
    EXPECT_TRUE(log.containsPart("2 legacy photos not moved, their names dropped: a symbolic link in the photo's "
                                 "place (the first: IMG_link.jpg)"));
    ASSERT_EQ(store->allPhotos().size(), 1u);
    // The stored photo is a file of the store's own, not a link.
    EXPECT_FALSE(fs::is_symlink(store->allPhotos()[0]->photoFullPath()));
    EXPECT_TRUE(legacyKeysGone());
}

// The Library folder holds the application's own files beside the old photos: lists naming them move none of them
// into the store, whatever their names; each stays as it was, and they are told in one line with their count.
TEST_F(LegacyPhotoMigrationTest, TheApplicationsOwnFilesAreNeverMovedAsPhotos)
{
    writeLegacyPhotos({"IMG_1.jpg"});
    // Three files of the application's own kinds, none a picture; in the map's order, where upper
    // case sorts first, LockScreenImports.plist comes first, the name the log line shows.
    const std::map<std::string, std::string> own = {
        {"LockScreenImports.plist", "<?xml version=\"1.0\"?><plist><dict/></plist>"},
        {"PendingAutoSave.log", "+ /photos/0001/0001/p.im\n"},
        {"movie.mov",
         std::string("\0\0\0\x14"
                     "ftypqt  ",
                     12)},
    };
    plist::Array names{"IMG_1.jpg"};
    // Written in binary mode so the movie's bytes reach the disk unchanged; its string was built
    // with the length 12, so the zero bytes in it are kept rather than ending it.
    for (const auto& [name, content] : own) {
        std::ofstream(library / name, std::ios::binary) << content;
        names.push_back(name);
    }
    defaults().setObject(names, keys::fullImageNamesArray);
    LogCapture log;

    const auto outcome = legacy::updateDB(defaults(), *store, library);

    EXPECT_EQ(outcome.moved, 1);
    ASSERT_EQ(store->allPhotos().size(), 1u);
    const std::string photo = photoBytes("IMG_1.jpg");
    EXPECT_EQ(*store->allPhotos()[0]->photoFullData(), plist::Data(photo.begin(), photo.end()));
    for (const auto& [name, content] : own) {
        // Each file is read back, up to 1024 bytes, and must match what was written.
        const auto kept = files::readFile(library / name, 1024);
        ASSERT_TRUE(kept.ok()) << name;
        EXPECT_EQ(std::string(kept->begin(), kept->end()), content) << name;
    }
    EXPECT_TRUE(log.containsPart("3 legacy photos not moved, their names dropped: not a picture (the first: "
                                 "LockScreenImports.plist)"));
    EXPECT_TRUE(legacyKeysGone());
}

TEST_F(LegacyPhotoMigrationTest, WithoutLegacyDataTheStoreIsOnlyReloaded)
{
    // The photo is added through the fixture's store; a second manager on the same folder then
    // gets the call with no legacy data.
    ASSERT_TRUE(store->addPhoto(std::vector<uint8_t>{1}, {}));
    PhotoManager other(library / "photos");
    const auto outcome = legacy::updateDB(defaults(), other, library);
    EXPECT_FALSE(outcome.hadLegacyData);
    // The second manager ends holding the photo the first one wrote to their shared folder.
    EXPECT_EQ(other.allPhotos().size(), 1u);
}

}
