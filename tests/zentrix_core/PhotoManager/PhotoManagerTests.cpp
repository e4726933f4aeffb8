#include "src/Classes/PhotoManager/PhotoManager.h"

#include "platform/foundation/Beneath.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/zentrix_core/PhotoManager/TestDng.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace photomanagertests {

namespace fs = std::filesystem;
using ItemPtr = PhotoManager::ItemPtr;
using GroupPtr = PhotoManager::GroupPtr;

namespace {

plist::Data bytesOf(const std::string& text) { return plist::Data(text.begin(), text.end()); }

plist::Dict metadataAt(double time) { return {{photofiles::kMetadataTimeKey, time}}; }

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path)
{
    auto bytes = files::readFile(path, kTestFileBytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

std::vector<int> idensOf(const std::vector<GroupPtr>& groups)
{
    std::vector<int> idens;
    for (const auto& group : groups)
        idens.push_back(group->iden());
    return idens;
}

// (group, photo) numbers of records, in list order.
std::vector<std::pair<int, int>> numbersOf(const std::vector<ItemPtr>& items)
{
    std::vector<std::pair<int, int>> numbers;
    for (const auto& item : items)
        numbers.emplace_back(item->group() ? item->group()->iden() : -1, item->iden());
    return numbers;
}

}

class PhotoManagerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m_root = paths::library() / "photos";
        m_store = std::make_unique<PhotoManager>(m_root);
    }
    void TearDown() override
    {
        m_store.reset();
        TempHome::TearDown();
    }

    PhotoManager& store() { return *m_store; }
    const fs::path& root() const { return m_root; }
    fs::path photoFolder(int group, int photo) const
    {
        return m_root / photofiles::folderName(group) / photofiles::folderName(photo);
    }
    // A stored photo as an earlier run would have left it.
    void leavePhoto(const std::string& group, const std::string& photo, const std::string& content = "jpeg")
    {
        writeText(m_root / group / photo / photofiles::kPhoto, content);
    }
    ItemPtr add(const std::string& content, const GroupPtr& toGroup = nullptr)
    {
        auto data = bytesOf(content);
        auto item = store().addPhoto(data, metadataAt(1.5), {}, {}, false, toGroup);
        EXPECT_TRUE(item.ok()) << item.error().message;
        return item.ok() ? *item : nullptr;
    }

private:
    fs::path m_root;
    std::unique_ptr<PhotoManager> m_store;
};

TEST_F(PhotoManagerTest, FirstPhotoOfANewStoreIsGroupOnePhotoOne)
{
    EXPECT_TRUE(fs::is_directory(root()));
    auto item = add("first");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->photoFullPath(), root() / "0001" / "0001" / "p.im");
    EXPECT_EQ(readText(item->photoFullPath()), "first");
    auto metadata = item->photoMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ((*metadata)["time"].numberOr(0), 1.5);
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(numbersOf(store().loadedPhotos()), numbersOf(store().allPhotos()));

    add("second");   // the run goes on in its group
    store().setAddGroupFlag(true);
    add("next run");
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}}));
}

TEST_F(PhotoManagerTest, StoreFolderReplacesAPlainFileInItsPlace)
{
    writeText(paths::library() / "elsewhere" / "x", "");
    const fs::path where = paths::library() / "elsewhere" / "photos";
    writeText(where, "not a folder");
    PhotoManager other(where);
    EXPECT_TRUE(fs::is_directory(where));
}

TEST_F(PhotoManagerTest, NewGroupIsOneAboveTheHighestFolderNumber)
{
    for (auto name : {"0001", "0002", "0007", "abc"})
        leavePhoto(name, "0001");
    store().reloadData();
    // A name that is not a number is no group and does not raise the next number.
    EXPECT_EQ(idensOf(store().groups()), (std::vector<int>{1, 2, 7}));

    auto eighth = add("a");
    ASSERT_TRUE(eighth && eighth->group());
    EXPECT_EQ(eighth->group()->iden(), 8);
    ASSERT_TRUE(store().removeGroup(eighth->group()).ok());
    EXPECT_FALSE(fs::exists(root() / "0008"));
    auto ninth = add("b");
    ASSERT_TRUE(ninth && ninth->group());
    EXPECT_EQ(ninth->group()->iden(), 8);   // a removed highest number comes back
}

// A folder is a run's or a photo's only under the name the store gives it ("%04i" of a number from 1): any other
// name, though a number could be read from it, would be listed and then looked for at that number's own name.
// Each is said once at start and left alone with all it holds; it raises no number. Every photo listed opens.
TEST_F(PhotoManagerTest, OnlyTheNamesTheStoreGivesItsFoldersAreRunsOrPhotos)
{
    leavePhoto("0003", "0001", "run 3");
    leavePhoto("12345", "0001", "run 12345");
    const std::initializer_list<const char*> strayRuns = {
        "-0005", "+9999", "\xd9\xa3\xd9\xa4" /* Arabic-Indic 34 */, " 0003 ", "00003", "12x", "0000", "99999999999"};
    for (const char* name : strayRuns)
        leavePhoto(name, "0001", name);
    writeText(root() / "-0006" / "0001" / photofiles::kMetadata, "a photo cut short, or something else");
    for (const char* name : {"+0002", "0002 ", "0"})
        leavePhoto("0003", name, name);

    LogCapture log;
    store().clearInterruptedWrites();
    store().reloadData();
    EXPECT_EQ(idensOf(store().groups()), (std::vector<int>{3, 12345}));
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{3, 1}, {12345, 1}}));
    for (const ItemPtr& item : store().allPhotos())
        EXPECT_TRUE(item->photoFullData()) << item->photoFullPath();
    for (const char* name : strayRuns) {
        EXPECT_EQ(readText(root() / name / "0001" / photofiles::kPhoto), name);
        EXPECT_TRUE(log.containsPart("photo store leaves alone " + (root() / name).string() + ": not a name")) << name;
    }
    EXPECT_TRUE(fs::exists(root() / "-0006" / "0001" / photofiles::kMetadata));
    EXPECT_TRUE(log.containsPart("leaves alone " + (root() / "0003" / "+0002").string()));
    EXPECT_EQ(readText(root() / "0003" / "0002 " / photofiles::kPhoto), "0002 ");

    auto next = add("next run");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->group()->iden(), 12346);
    auto inRun3 = add("photo 2 of run 3", store().groups().front());
    ASSERT_TRUE(inRun3);
    EXPECT_EQ(inRun3->iden(), 2);
}

// Only a run's folder as the store leaves one (a folder of its own holding a photo's folder) raises the next run's
// number: an empty folder, a stray file or a link under the highest number's name would leave none for any run after
// it. A real run under that name leaves the lowest free number, so that shooting goes on.
TEST_F(PhotoManagerTest, NamesTheStoreDidNotWriteRaiseNoRunNumber)
{
    const fs::path outside = paths::library() / "outside";
    writeText(outside / "0001" / photofiles::kPhoto, "a photo elsewhere");
    const std::string highest = "2147483647";
    struct Case {
        const char* what;
        std::function<void()> leave;
        int next;   // past the run killed before its first photo, whose name stays taken
    };
    const Case cases[] = {
        {"an empty folder", [&] { fs::create_directories(root() / highest); }, 5},
        {"a stray file", [&] { writeText(root() / highest, "stray"); }, 5},
        {"a link to a run elsewhere", [&] { fs::create_directory_symlink(outside, root() / highest); }, 5},
        {"a run", [&] { leavePhoto(highest, "0001"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root());
        leavePhoto("0002", "0001");
        leavePhoto("0003", "0001");
        fs::create_directories(root() / "0004");   // a run begun and killed before its first photo
        c.leave();
        store().reloadData();
        Result<ItemPtr> added = store().addPhoto(bytesOf("next run"), metadataAt(0));
        ASSERT_TRUE(added.ok()) << added.error().message;
        EXPECT_EQ((*added)->group()->iden(), c.next);
        EXPECT_EQ(readText((*added)->photoFullPath()), "next run");
    }
    EXPECT_EQ(readText(outside / "0001" / photofiles::kPhoto), "a photo elsewhere");
}

// A run's or a photo's folder that is a link to a folder elsewhere, or a "p.im" that is a link, is no photo of the
// store: it is not listed, so nothing is read, copied into or removed through it, and a start says so once.
TEST_F(PhotoManagerTest, LinksInTheStoreAreNeverListedNorWrittenThrough)
{
    const fs::path outside = paths::library() / "outside";
    writeText(outside / "run" / "0001" / photofiles::kPhoto, "a run elsewhere");
    writeText(outside / "photo" / photofiles::kPhoto, "a photo elsewhere");
    writeText(outside / "file", "a file elsewhere");
    leavePhoto("0001", "0001", "own");
    fs::create_directory_symlink(outside / "run", root() / "0002");
    fs::create_directory_symlink(outside / "photo", root() / "0001" / "0002");
    fs::create_directories(root() / "0001" / "0003");
    fs::create_symlink(outside / "file", root() / "0001" / "0003" / photofiles::kPhoto);

    LogCapture log;
    store().clearInterruptedWrites();
    store().reloadData();
    EXPECT_EQ(idensOf(store().groups()), (std::vector<int>{1}));
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{1, 1}}));
    for (const fs::path& link : {root() / "0002", root() / "0001" / "0002"})
        EXPECT_TRUE(log.containsPart(link.string() + ": a link where a")) << link;
    for (const ItemPtr& item : store().allPhotos())
        item->photoThumbCreateMissing(true);
    ASSERT_TRUE(store().removeGroup(store().groups().front()).ok());
    EXPECT_EQ(readText(outside / "run" / "0001" / photofiles::kPhoto), "a run elsewhere");
    EXPECT_EQ(readText(outside / "photo" / photofiles::kPhoto), "a photo elsewhere");
    EXPECT_EQ(readText(outside / "file"), "a file elsewhere");
    for (const char* copy : {photofiles::kScreen, photofiles::kThumb})
        for (const fs::path& folder : {outside / "run" / "0001", outside / "photo"})
            EXPECT_FALSE(fs::exists(folder / copy)) << folder / copy;
}

TEST_F(PhotoManagerTest, LoadKeepsTheOrderPhotosWereTakenWhateverTheFolderDates)
{
    // Numeric order differs from name order ("10000" < "9999") and from the dates, which run backwards: the
    // oldest folder was changed last, as a thumbnail write or a removal in it would do.
    auto now = fs::file_time_type::clock::now();
    int step = 0;
    for (auto group : {"10000", "9999", "0002"}) {
        for (auto photo : {"0011", "0003", "0002"}) {
            leavePhoto(group, photo);
            fs::last_write_time(root() / group / photo, now - std::chrono::hours(++step));
        }
        fs::last_write_time(root() / group, now - std::chrono::hours(++step));
    }
    store().reloadData();
    ASSERT_EQ(idensOf(store().groups()), (std::vector<int>{2, 9999, 10000}));
    std::vector<int> photos;
    for (const auto& item : store().groups().front()->subItems())
        photos.push_back(item->iden());
    EXPECT_EQ(photos, (std::vector<int>{2, 3, 11}));
    EXPECT_EQ(store().allPhotos().size(), 9u);
    EXPECT_EQ(numbersOf(store().loadedPhotos()), numbersOf(store().allPhotos()));
}

TEST_F(PhotoManagerTest, LoadSkipsAPhotoCutShortAndKeepsTheRest)
{
    leavePhoto("0001", "0001", "whole");
    // A process killed while writing: the folder and maybe the metadata, no "p.im" (or only its temporary).
    writeText(root() / "0001" / "0002" / photofiles::kMetadata, "<plist");
    writeText(root() / "0001" / "0002" / ".p.im.tmp-abcdef", "part");
    leavePhoto("0001", "0003", "whole too");
    writeText(root() / "0001" / ".hidden" / photofiles::kPhoto, "not a photo");
    fs::create_directories(root() / "0002");   // an empty run stays an empty group

    store().reloadData();
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}}));
    ASSERT_EQ(idensOf(store().groups()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(fs::exists(root() / "0001" / "0002"));   // skipped, not deleted

    // A photo added to that group later never reuses the skipped number.
    auto item = add("new", store().groups().front());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->iden(), 4);
}

// What a writer or an eraser killed mid-way left goes, and whole photos stay: a RAW one that lost its second name
// "raw.dng" (an earlier version made it after the photo) gets it back, as the same file. A photo still being written
// (its temporary file held by its writer, in another process sharing the home say) is its writer's and stays. What a
// person keeps under a name that ends as an erased one does, with no dot before it, is theirs and stays.
TEST_F(PhotoManagerTest, AtStartWhatAKilledWriterLeftGoesAndWholePhotosStay)
{
    leavePhoto("0001", "0001", "whole");
    writeText(root() / "0001" / "0001" / ".t.im.tmp-123456", "thumbnail cut short");
    writeText(root() / "0001" / "0002" / photofiles::kMetadata, "<plist");
    writeText(root() / "0001" / "0002" / ".p.im.tmp-abcdef", "part");
    const fs::path beingWritten = root() / "0001" / "0005" / ".p.im.tmp-Wr1t1n";
    writeText(beingWritten.parent_path() / photofiles::kMetadata, "<plist");
    writeText(beingWritten, "a photo being written");
    const files::FileDescriptor writer(::open(beingWritten.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX | LOCK_NB), 0);
    leavePhoto("0002", "0001", "another run");
    const plist::Data dng = testdng::writeDng();
    leavePhoto("0002", "0002", std::string(dng.begin(), dng.end()));
    // Erases cut short, of a photo and of a run; a link under such a name is none of the store's.
    leavePhoto("0001", ".0003.erased", "erased");
    leavePhoto(".0004.erased-2", "0001", "erased");
    fs::create_directory_symlink(home() / "Documents", root() / ".0005.erased");
    // Names that only end as an erased name does are a person's, beside the runs and in one.
    writeText(root() / "ab.erased", "a person's file");
    writeText(root() / "0002.erased" / "notes.txt", "a person's folder");
    writeText(root() / "0001" / "0004.erased", "a person's file in a run");

    store().clearInterruptedWrites();
    EXPECT_EQ(readText(root() / "ab.erased"), "a person's file");
    EXPECT_EQ(readText(root() / "0002.erased" / "notes.txt"), "a person's folder");
    EXPECT_EQ(readText(root() / "0001" / "0004.erased"), "a person's file in a run");
    EXPECT_FALSE(fs::exists(root() / "0001" / "0002"));
    EXPECT_EQ(readText(beingWritten), "a photo being written");
    EXPECT_TRUE(fs::exists(beingWritten.parent_path() / photofiles::kMetadata));
    EXPECT_FALSE(fs::exists(root() / "0001" / "0001" / ".t.im.tmp-123456"));
    EXPECT_FALSE(fs::exists(root() / "0001" / ".0003.erased"));
    EXPECT_FALSE(fs::exists(root() / ".0004.erased-2"));
    EXPECT_TRUE(fs::is_symlink(root() / ".0005.erased"));
    EXPECT_EQ(readText(photoFolder(1, 1) / photofiles::kPhoto), "whole");
    EXPECT_FALSE(fs::exists(photoFolder(1, 1) / photofiles::kRaw));
    EXPECT_TRUE(fs::equivalent(photoFolder(2, 2) / photofiles::kRaw, photoFolder(2, 2) / photofiles::kPhoto));
    store().reloadData();
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}}));
    // Nothing of a whole photo is touched a second time.
    store().clearInterruptedWrites();
    EXPECT_EQ(readText(photoFolder(2, 1) / photofiles::kPhoto), "another run");
}

// What a start passes over or keeps in part is said once, with where it is: a photo whose metadata is random
// bytes (kept), a file where a photo's folder should be (skipped), a stray file among the runs' folders (no run). Whole
// photos go unmentioned.
TEST_F(PhotoManagerTest, AStartSaysOnceWhatItSkipsOrKeepsInPartAndWhere)
{
    leavePhoto("0001", "0001", "photo");
    writeText(photoFolder(1, 1) / photofiles::kMetadata, std::string("\x9f\x03\xd1random\x00\xfe bytes", 17));
    writeText(root() / "0001" / "0002", "a file");
    writeText(root() / "0000-notes.txt", "a stray file");
    // Metadata that is a link to a file elsewhere is none of the photo's, and is not read.
    leavePhoto("0001", "0003", "photo");
    ASSERT_TRUE(plist::writeFile(home() / "elsewhere.plist", metadataAt(2.5), plist::Format::Xml));
    fs::create_symlink(home() / "elsewhere.plist", photoFolder(1, 3) / photofiles::kMetadata);
    ASSERT_TRUE(add("whole", nullptr));   // 0002/0001, with its metadata

    LogCapture log;
    store().clearInterruptedWrites();
    store().reloadData();
    store().reloadData();
    EXPECT_EQ(numbersOf(store().allPhotos()), (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 1}}));
    EXPECT_TRUE(store().allPhotos().front()->photoFullData());
    auto linesNaming = [&](const fs::path& path, const std::string& what) {
        const std::vector<std::string> lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(path.string()) != std::string::npos && line.find(what) != std::string::npos;
        });
    };
    EXPECT_EQ(linesNaming(photoFolder(1, 1), "without its metadata"), 1);
    // The link is told once as every link met is, and the photo kept without its metadata once.
    EXPECT_EQ(linesNaming(photoFolder(1, 3) / photofiles::kMetadata, beneath::kLinkLeftAlone), 1);
    EXPECT_EQ(linesNaming(photoFolder(1, 3), "without its metadata"), 1);
    EXPECT_EQ(linesNaming(root() / "0001" / "0002", "a file where a photo's folder should be"), 1);
    EXPECT_EQ(linesNaming(root() / "0000-notes.txt", "not a name it gives a run's folder"), 1);
    EXPECT_EQ(linesNaming(photoFolder(2, 1), ""), 0);
    std::vector<int> groups;
    for (const auto& group : store().groups())
        groups.push_back(group->iden());
    EXPECT_EQ(groups, (std::vector<int>{1, 2}));
}

TEST_F(PhotoManagerTest, CorruptMetadataLosesOnlyTheMetadata)
{
    leavePhoto("0001", "0001", "photo");
    writeText(root() / "0001" / "0001" / photofiles::kMetadata, "<?xml version=\"1.0\"?><plist><dict><key>ti");
    leavePhoto("0001", "0002", "photo 2");
    writeText(root() / "0001" / "0002" / photofiles::kMetadata,
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");   // not a dictionary
    store().reloadData();
    ASSERT_EQ(store().allPhotos().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(store().photoMetadataAtIndex(i));
        EXPECT_TRUE(store().photoFullDataAtIndex(i));
    }
}

TEST_F(PhotoManagerTest, CompanionFilesGoBesideThePhoto)
{
    const fs::path movie = home() / "tmp" / "capture.mov";
    writeText(movie, "movie");
    auto photo = bytesOf("portrait photo");
    auto raw = bytesOf("dng");
    auto item = store().addPhoto(photo, metadataAt(2), raw, movie, true);
    ASSERT_TRUE(item.ok()) << item.error().message;
    EXPECT_EQ(readText((*item)->rawPhotoPath()), "dng");
    EXPECT_EQ(readText((*item)->livePhotoPath()), "movie");
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_EQ(readText((*item)->portraitPhotoPath()), "portrait photo");

    auto plain = add("plain");
    ASSERT_TRUE(plain);
    for (auto path : {plain->rawPhotoPath(), plain->livePhotoPath(), plain->portraitPhotoPath()})
        EXPECT_FALSE(fs::exists(path)) << path;
}

// A RAW shot's photo is its DNG, and a portrait's marker its photo: each is kept once, the second name taking no
// space of its own, and what is done through one name (the photo replaced, as every write replaces a file; one
// name removed) never reaches the other. Other data under a companion's name is a file of its own.
TEST_F(PhotoManagerTest, ThePhotoUnderASecondNameIsStoredOnceAndEachNameKeepsIt)
{
    auto sameFile = [](const fs::path& a, const fs::path& b) {
        struct stat first, second;
        return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_ino == second.st_ino
            && first.st_dev == second.st_dev;
    };
    const plist::Data dng = bytesOf("a RAW shot's DNG");
    auto raw = store().addPhoto(dng, metadataAt(2), plist::Data(dng));
    ASSERT_TRUE(raw.ok()) << raw.error().message;
    auto portrait = store().addPhoto(bytesOf("portrait"), metadataAt(3), {}, {}, true);
    ASSERT_TRUE(portrait.ok()) << portrait.error().message;
    auto other = store().addPhoto(bytesOf("processed"), metadataAt(4), bytesOf("another DNG"));
    ASSERT_TRUE(other.ok()) << other.error().message;
    EXPECT_TRUE(sameFile((*raw)->photoFullPath(), (*raw)->rawPhotoPath()));
    EXPECT_TRUE(sameFile((*portrait)->photoFullPath(), (*portrait)->portraitPhotoPath()));
    EXPECT_FALSE(sameFile((*other)->photoFullPath(), (*other)->rawPhotoPath()));

    ASSERT_TRUE(files::writeAtomically((*raw)->photoFullPath(), bytesOf("replaced")));
    EXPECT_EQ(readText((*raw)->rawPhotoPath()), "a RAW shot's DNG");
    fs::remove((*raw)->rawPhotoPath());
    EXPECT_EQ(readText((*raw)->photoFullPath()), "replaced");
    fs::remove((*portrait)->photoFullPath());
    EXPECT_EQ(readText((*portrait)->portraitPhotoPath()), "portrait");
    EXPECT_EQ(readText((*other)->rawPhotoPath()), "another DNG");
}

// A link, a folder or a file larger than any photo is no photo file: none is moved in, and a link's target stays.
TEST_F(PhotoManagerTest, MovingInRefusesWhatIsNoPhotoFile)
{
    const fs::path outside = home() / "outside.jpg";
    writeText(outside, "not a photo of the store");
    const fs::path link = paths::library() / "IMG_link.jpg";
    fs::create_symlink(outside, link);
    const fs::path folder = paths::library() / "IMG_folder.jpg";
    fs::create_directories(folder);
    const fs::path hole = paths::library() / "IMG_hole.jpg";
    writeText(hole, "");
    fs::resize_file(hole, uint64_t(3) << 30);
    for (const fs::path& path : {link, folder, hole}) {
        SCOPED_TRACE(path.filename().string());
        auto refused = store().movePhotoFromPath(path, metadataAt(1));
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(fs::exists(fs::symlink_status(path)));
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(outside), "not a photo of the store");
    EXPECT_TRUE(store().allPhotos().empty());
}

TEST_F(PhotoManagerTest, MovingInTakesTheFileAndRefusesAMissingOne)
{
    const fs::path legacy = paths::library() / "IMG_1.jpg";
    writeText(legacy, "legacy");
    auto item = store().movePhotoFromPath(legacy, metadataAt(3));
    ASSERT_TRUE(item.ok()) << item.error().message;
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_EQ(readText((*item)->photoFullPath()), "legacy");
    auto metadata = (*item)->photoMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ((*metadata)["time"].numberOr(0), 3);

    auto missing = store().movePhotoFromPath(legacy, metadataAt(4));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(store().allPhotos().size(), 1u);
    EXPECT_FALSE(fs::exists(photoFolder(1, 2)));
}

TEST_F(PhotoManagerTest, PhotoWhoseFilesCannotBeWrittenIsNotRecorded)
{
    ASSERT_TRUE(add("kept"));
    // A full disk, felt by the photo or by its metadata, and metadata the property-list format cannot carry.
    struct Case {
        const char* what;
        rlim_t diskRoom;
        size_t photoSize;
        plist::Dict metadata;
    };
    for (const auto& [what, diskRoom, photoSize, metadata] :
         std::initializer_list<Case>{{"p.im", 1000, 5000, metadataAt(1)},
                                     {"m.dt", 50, 10, metadataAt(1)},
                                     {"metadata", RLIM_INFINITY, 10, {{"time", plist::Value(nullptr)}}}}) {
        Result<ItemPtr> item = makeError("not run");
        {
            FileSizeLimit limit(diskRoom);
            item = store().addPhoto(plist::Data(photoSize, 'x'), metadata);
        }
        ASSERT_FALSE(item.ok()) << what;
        EXPECT_NE(item.error().message.find(what), std::string::npos) << item.error().message;
        EXPECT_EQ(store().allPhotos().size(), 1u) << what;
        EXPECT_EQ(std::distance(fs::directory_iterator(root() / "0001"), fs::directory_iterator()), 1)
            << "the partial folder stays behind for " << what;
    }
    // The run goes on: the next photo is stored and the first is untouched.
    auto next = add("next");
    ASSERT_TRUE(next);
    EXPECT_EQ(readText(photoFolder(1, 1) / "p.im"), "kept");
    EXPECT_EQ(readText(next->photoFullPath()), "next");
}

TEST_F(PhotoManagerTest, FailedMoveLeavesTheSourceWhereItWas)
{
    const fs::path source = home() / "tmp" / "shot.heic";
    writeText(source, "shot");
    Result<ItemPtr> item = makeError("not run");
    {
        FileSizeLimit limit(10);   // room for no metadata
        item = store().movePhotoFromPath(source, metadataAt(1));
    }
    EXPECT_FALSE(item.ok());
    EXPECT_EQ(readText(source), "shot");
    EXPECT_TRUE(store().allPhotos().empty());
}

TEST_F(PhotoManagerTest, ParallelAddsNeverShareANumber)
{
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                auto item = store().addPhoto(bytesOf(std::to_string(t) + "/" + std::to_string(i)), metadataAt(i));
                ASSERT_TRUE(item.ok()) << item.error().message;
                (void)store().allPhotos();   // readers run meanwhile
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    auto items = store().allPhotos();
    ASSERT_EQ(items.size(), size_t(kThreads * kEach));
    std::set<std::pair<int, int>> numbers;
    std::set<std::string> contents;
    for (const auto& item : items) {
        numbers.insert({item->group()->iden(), item->iden()});
        contents.insert(readText(item->photoFullPath()));
    }
    EXPECT_EQ(numbers.size(), items.size());
    EXPECT_EQ(contents.size(), items.size());   // no photo overwrote another
    EXPECT_EQ(store().groups().size(), 1u);
    store().reloadData();
    EXPECT_EQ(store().allPhotos().size(), items.size());
}

TEST_F(PhotoManagerTest, ProducersWithTheirOwnGroupsNeverMixOrSplitTheRun)
{
    // The capture run is under way in the current group when two imports run at the same time.
    auto firstShot = add("capture");
    ASSERT_TRUE(firstShot && firstShot->group());
    std::vector<std::thread> imports;
    std::vector<GroupPtr> importGroups(2);
    for (int p = 0; p < 2; ++p) {
        imports.emplace_back([&, p] {
            auto group = store().openGroup();
            ASSERT_TRUE(group.ok()) << group.error().message;
            importGroups[p] = *group;
            for (int i = 0; i < 20; ++i)
                ASSERT_TRUE(store()
                                .addPhoto(bytesOf("import " + std::to_string(p)), metadataAt(i), {}, {}, false, *group)
                                .ok());
        });
    }
    for (int i = 0; i < 20; ++i)
        add("capture");
    for (auto& thread : imports)
        thread.join();

    EXPECT_EQ(firstShot->group()->subItems().size(), 21u);
    for (const auto& item : firstShot->group()->subItems())
        EXPECT_EQ(readText(item->photoFullPath()), "capture");
    for (int p = 0; p < 2; ++p) {
        ASSERT_TRUE(importGroups[p]);
        EXPECT_EQ(importGroups[p]->subItems().size(), 20u);
        for (const auto& item : importGroups[p]->subItems())
            EXPECT_EQ(readText(item->photoFullPath()), "import " + std::to_string(p));
    }
    EXPECT_EQ(store().groups().size(), 3u);
}

TEST_F(PhotoManagerTest, RemovingTheLastPhotoRemovesItsGroup)
{
    auto first = add("a");
    auto second = add("b");
    ASSERT_TRUE(store().removePhoto(first).ok());
    EXPECT_FALSE(fs::exists(photoFolder(1, 1)));
    EXPECT_EQ(store().groups().size(), 1u);
    EXPECT_EQ(store().photoCount(), 1u);
    EXPECT_FALSE(store().addGroupFlag());

    ASSERT_TRUE(store().removePhoto(second).ok());
    EXPECT_FALSE(fs::exists(root() / "0001"));
    EXPECT_TRUE(store().groups().empty());
    EXPECT_TRUE(store().allPhotos().empty());
    EXPECT_EQ(store().photoCount(), 0u);
    EXPECT_TRUE(store().loadedPhotos().empty());
    EXPECT_TRUE(store().addGroupFlag());
    auto again = add("c");
    ASSERT_TRUE(again);
    EXPECT_EQ(store().photoCount(), 1u);
    EXPECT_EQ(again->photoFullPath(), root() / "0001" / "0001" / "p.im");
}

TEST_F(PhotoManagerTest, RecordNoLongerInTheStoreCannotRemoveAnotherPhoto)
{
    auto old = add("old");
    ASSERT_TRUE(old);
    GroupPtr oldGroup = old->group();   // a screen holds the group it shows as well
    ASSERT_TRUE(store().removeGroup(oldGroup).ok());
    auto reused = add("new");   // same numbers, 0001/0001
    ASSERT_TRUE(reused);
    ASSERT_EQ(reused->photoFullPath(), old->photoFullPath());
    EXPECT_FALSE(store().removePhoto(old).ok());
    EXPECT_FALSE(store().removeGroup(oldGroup).ok());
    EXPECT_EQ(readText(reused->photoFullPath()), "new");

    // Records from before a reload are stale as well.
    store().reloadData();
    EXPECT_FALSE(store().removePhoto(reused).ok());
    EXPECT_FALSE(store().removePhoto(std::make_shared<PhotoItem>()).ok());
    EXPECT_EQ(store().allPhotos().size(), 1u);
    EXPECT_TRUE(fs::exists(reused->photoFullPath()));
}

TEST_F(PhotoManagerTest, ARecordFromBeforeAReloadStillFindsItsFiles)
{
    auto kept = add("kept");
    ASSERT_TRUE(kept);
    store().setAddGroupFlag(true);
    add("next run");
    store().reloadData();   // the store's groups and records are made anew
    EXPECT_FALSE(kept->group());
    EXPECT_EQ(kept->photoFullPath(), root() / "0001" / "0001" / "p.im");
    EXPECT_EQ(readText(kept->photoFullPath()), "kept");
    EXPECT_TRUE(kept->photoMetadata());
    EXPECT_TRUE(PhotoItem().photoFullPath().empty());
}

TEST_F(PhotoManagerTest, RemovingNeverReachesOutsideTheStore)
{
    const fs::path outside = home() / "Documents" / "keep";
    writeText(outside / "precious.txt", "precious");
    auto item = add("a");
    ASSERT_TRUE(item);
    add("b");
    fs::create_directory_symlink(outside, item->photoPathWithType("link"));
    fs::create_directory_symlink(outside, root() / "0002");   // a group folder that is a link: no group
    store().reloadData();

    ASSERT_EQ(store().groups().size(), 1u);
    ASSERT_TRUE(store().removePhotos(store().groups().front()->subItems()).ok());
    EXPECT_TRUE(fs::is_symlink(root() / "0002"));
    EXPECT_EQ(readText(outside / "precious.txt"), "precious");
    EXPECT_TRUE(store().groups().empty());
}

// A chosen group is what a folder's review shows: it lists that group's photos alone, whatever is stored or imported
// meanwhile, stays chosen as groups before it go, and once removed lists nothing (not every group's photos, which the
// review would then take for its own).
TEST_F(PhotoManagerTest, AChosenGroupListsItsOwnPhotosAloneWhateverComesAndGoes)
{
    for (auto [group, photo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"0001", "0001"}, {"0001", "0002"}, {"0002", "0001"}, {"0003", "0001"}})
        leavePhoto(group, photo);
    store().reloadData();
    using Numbers = std::vector<std::pair<int, int>>;

    store().setCurrentGroupIndex(1);
    EXPECT_EQ(numbersOf(store().loadedPhotos()), (Numbers{{2, 1}}));
    add("a new run's photo");
    add("an import's photo", store().openGroup().value());
    EXPECT_EQ(numbersOf(store().loadedPhotos()), (Numbers{{2, 1}}));
    add("the chosen group's own", store().groups()[1]);
    EXPECT_EQ(numbersOf(store().loadedPhotos()), (Numbers{{2, 1}, {2, 2}}));
    store().setCurrentGroupIndex(-1);
    add("shown with every group's", store().groups()[0]);
    EXPECT_EQ(numbersOf(store().loadedPhotos()),
              (Numbers{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {1, 3}}));
    store().setCurrentGroupIndex(9);
    EXPECT_TRUE(store().loadedPhotos().empty());
    EXPECT_EQ(store().currentGroupIndex(), 5);

    // A group before the chosen one goes: the same group stays chosen, at its new index.
    store().setCurrentGroupIndex(2);
    ASSERT_TRUE(store().removeGroupAtIndex(0).ok());
    EXPECT_EQ(store().currentGroupIndex(), 1);
    EXPECT_EQ(numbersOf(store().loadedPhotos()), (Numbers{{3, 1}}));
    // The chosen group goes: nothing is listed, and nothing stored later is.
    ASSERT_TRUE(store().removePhotos(store().loadedPhotos()).ok());
    EXPECT_TRUE(store().loadedPhotos().empty());
    EXPECT_EQ(store().currentGroupIndex(), int(store().groups().size()));
    add("stored after", store().groups()[0]);
    EXPECT_TRUE(store().loadedPhotos().empty());
    EXPECT_EQ(store().allPhotos().size(), 5u);

    store().setCurrentGroupIndex(0);
    EXPECT_FALSE(store().removeGroupAtIndex(9).ok());
    EXPECT_FALSE(store().removePhotoAtIndex(3).ok());
    ASSERT_TRUE(store().removePhotoAtIndex(1).ok());
    EXPECT_EQ(numbersOf(store().loadedPhotos()), (Numbers{{2, 1}, {2, 3}}));
    EXPECT_FALSE(store().photoFullDataAtIndex(2));
    EXPECT_FALSE(store().photoFullAtIndex(2));
    // A load chooses every group again.
    store().reloadData();
    EXPECT_EQ(store().currentGroupIndex(), -1);
    EXPECT_EQ(store().loadedPhotos().size(), 4u);
}

// Every run goes; what the store never named in its folder (a person's file, a folder of theirs) is not its own to
// remove, and stays as each load leaves it.
TEST_F(PhotoManagerTest, RemoveAllLeavesAnEmptyStore)
{
    add("a");
    store().setAddGroupFlag(true);
    add("b");
    writeText(root() / "notes.txt", "a person's notes");
    leavePhoto("Holiday", "0001", "a person's photo");
    EXPECT_EQ(store().photoCount(), 2u);
    ASSERT_TRUE(store().removeAll().ok());
    EXPECT_EQ(store().photoCount(), 0u);
    EXPECT_TRUE(fs::is_directory(root()));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(root()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Holiday", "notes.txt"}));
    EXPECT_EQ(readText(root() / "Holiday" / "0001" / photofiles::kPhoto), "a person's photo");
    EXPECT_TRUE(store().groups().empty());
    EXPECT_TRUE(store().allPhotos().empty());
    auto again = add("c");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->photoFullPath(), root() / "0001" / "0001" / "p.im");
}

TEST_F(PhotoManagerTest, OneStoreUnderTheLibraryFolder)
{
    PhotoManager& one = PhotoManager::instance();
    EXPECT_EQ(&one, &PhotoManager::instance());
    EXPECT_EQ(one.photosPath(), paths::library() / "photos");
    PhotoManager::destroyInstance();
}

}
