#include "src/Classes/LockScreen/LockScreenImport.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/LockScreen/LockShotWriter.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/ZTAppContextHelper.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRawPhotos.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lockscreenimporttests {

namespace fs = std::filesystem;

namespace {

// A small photo of its own for each number: a JPEG of two blocks whose greys tell the number's two hexadecimal
// digits apart, far enough for the coding to keep them apart.
std::vector<uint8_t> photoBytes(int n)
{
    Bitmap picture = testimages::solidBitmap(16, 8, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t grey = uint8_t(x < 8 ? (n % 16) * 16 : ((n / 16) % 16) * 16);
            std::fill_n(picture.pixel(x, y), 3, grey);
        }
    return jpeg::encode(picture, 0.9).valueOr({});
}

// A photo larger than its few bytes of metadata: a JPEG of a photo-like picture, each its own.
std::vector<uint8_t> largePhotoBytes(int n)
{
    Bitmap picture = testimages::photoLikeBitmap(160, 160);
    for (int x = 0; x < 16; ++x)
        std::fill_n(picture.pixel(x, 0), 3, uint8_t(n * 40));
    return jpeg::encode(picture, 1.0).valueOr({});
}

struct StopHere {};

}

class LockScreenImportTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        session = home() / "content" / "session-A";
        observer = NotificationCenter::defaultCenter().addObserver(
            capturescreen::lockedCaptureContentNotification, nullptr, [this](const Notification&) { ++notifications; });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(observer);
        dispatch::RunLoop::main().drain();
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        dispatch::RunLoop::main().drain();
        TempHome::TearDown();
    }

    fs::path photosRoot() const { return home() / "Library" / "photos"; }
    fs::path ledgerPath() const { return home() / "Library" / "imports.plist"; }

    // One import as a fresh process would run it: the store and the records read again from disk.
    bool importOnce(std::function<void(const char*)> afterStep = {})
    {
        PhotoManager store(photosRoot());
        store.reloadData();
        LockScreenImportLedger ledger(ledgerPath());
        LockScreenImport::Hooks hooks;
        hooks.invalidate = [this](const fs::path& folder) {
            ++invalidations;
            fs::remove_all(folder);
            return Result<void>();
        };
        hooks.afterStep = std::move(afterStep);
        return LockScreenImport(store, ledger, hooks).importFolder(session);
    }

    // Each stored photo's data, in the store's order, and how many have a RAW companion.
    struct Stored {
        std::vector<std::vector<uint8_t>> photos;
        size_t withRaw = 0;
    };
    Stored stored() const
    {
        PhotoManager store(photosRoot());
        store.reloadData();
        Stored found;
        for (const auto& photo : store.allPhotos()) {
            found.photos.push_back(files::readFile(photo->photoFullPath(), kTestFileBytes).valueOr({}));
            if (fs::exists(photo->rawPhotoPath()))
                ++found.withRaw;
        }
        return found;
    }

    fs::path session;
    NotificationCenter::Token observer{};
    int notifications = 0;
    int invalidations = 0;
};

TEST_F(LockScreenImportTest, ShotsBecomeOneNewGroupWithCompanionsInTheirPlace)
{
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 100));
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 200, LockShotWriter::Companion::Raw));
    ASSERT_TRUE(writer.writeShot(photoBytes(3), 300, LockShotWriter::Companion::Portrait));
    std::ofstream(session / "0002" / photofiles::kLive) << "movie";

    // A capture run is going on: its group must not be split by the import.
    PhotoManager store(photosRoot());
    store.reloadData();
    ASSERT_TRUE(store.addPhoto(photoBytes(90), {}));
    LockScreenImportLedger ledger(ledgerPath());
    LockScreenImport::Hooks hooks;
    hooks.invalidate = [&](const fs::path& folder) {
        ++invalidations;
        fs::remove_all(folder);
        return Result<void>();
    };
    EXPECT_TRUE(LockScreenImport(store, ledger, hooks).importFolder(session));
    ASSERT_TRUE(store.addPhoto(photoBytes(91), {}));

    ASSERT_EQ(store.groups().size(), 2u);
    EXPECT_EQ(store.groups()[0]->subItems().size(), 2u);   // the run's two photos, together
    const std::vector<PhotoManager::ItemPtr> imported = store.groups()[1]->subItems();
    ASSERT_EQ(imported.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(imported[i]->iden(), i + 1);
        EXPECT_EQ(*files::readFile(imported[i]->photoFullPath(), kTestFileBytes), photoBytes(i + 1));
        EXPECT_EQ(store.photoMetadataAtIndex(0).has_value(), true);
    }
    // A RAW or portrait shot's companion is the photo under a second name, in the shot as in the store: its bytes
    // are kept once.
    auto inode = [](const fs::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    EXPECT_EQ(inode(imported[1]->rawPhotoPath()), inode(imported[1]->photoFullPath()));
    EXPECT_EQ(inode(imported[2]->portraitPhotoPath()), inode(imported[2]->photoFullPath()));
    EXPECT_EQ(*files::readFile(imported[1]->rawPhotoPath(), kTestFileBytes), photoBytes(2));
    EXPECT_TRUE(fs::exists(imported[1]->livePhotoPath()));
    EXPECT_FALSE(fs::exists(imported[0]->rawPhotoPath()));
    Result<plist::Value> metadata =
        plist::readFile(imported[1]->photoPathWithType(photofiles::kMetadata), kTestFileBytes);
    ASSERT_TRUE(metadata);
    EXPECT_EQ((*metadata)["time"].numberOr(0), 200);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(invalidations, 1);
}

TEST_F(LockScreenImportTest, BadShotsAreSkippedAndTheFolderIsStillFinished)
{
    LogCapture log;
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 1));
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 2));
    ASSERT_TRUE(writer.writeShot(photoBytes(3), 3));
    ASSERT_TRUE(writer.writeShot(photoBytes(4), 4));
    ASSERT_TRUE(writer.writeShot(photoBytes(5), 5));
    // No metadata (as a writer killed between the photo and its metadata left it): logged, the whole photo kept
    // with the time its file was written.
    fs::remove(session / "0001" / photofiles::kMetadata);
    const timespec written[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (session / "0001" / photofiles::kPhoto).c_str(), written, 0), 0);
    fs::remove(session / "0002" / photofiles::kPhoto);   // a failed photo: silently nothing
    std::ofstream(session / "stray.txt") << "not a shot";
    std::ofstream(session / "0003" / "unknown.bin") << "ignored";
    // An empty photo: logged, skipped. Metadata entries the store cannot write (its XML carries no control
    // character): left out with a log line, the photo kept.
    ASSERT_TRUE(files::writeAtomically(session / "0004" / photofiles::kPhoto, std::vector<uint8_t>{}));
    const plist::Dict damaged{
        {"time", plist::Value(5)}, {"bad\x01key", plist::Value(1)}, {"note", plist::Value(std::string("tab\x02"))}};
    auto metadata = plist::serialize(plist::Value(damaged), plist::Format::Binary);
    ASSERT_TRUE(metadata);
    ASSERT_TRUE(files::writeAtomically(session / "0005" / photofiles::kMetadata, *metadata));

    EXPECT_TRUE(importOnce());
    EXPECT_EQ(stored().photos, (std::vector<std::vector<uint8_t>>{photoBytes(1), photoBytes(3), photoBytes(5)}));
    EXPECT_TRUE(log.containsPart("Failed to read m.dt as a dictionary."));
    EXPECT_TRUE(log.containsPart("0001: the photo is kept with the time its file was written"));
    EXPECT_TRUE(log.containsPart("0004/p.im: an empty photo"));
    EXPECT_TRUE(log.containsPart("0005/m.dt: left out 2 metadata entries"));
    PhotoManager store(photosRoot());
    store.reloadData();
    ASSERT_EQ(store.allPhotos().size(), 3u);
    Result<plist::Value> timed =
        plist::readFile(store.allPhotos()[0]->photoPathWithType(photofiles::kMetadata), kTestFileBytes);
    ASSERT_TRUE(timed);
    EXPECT_EQ((*timed)["time"].numberOr(0), 1'700'000'000);
    Result<plist::Value> kept =
        plist::readFile(store.allPhotos().back()->photoPathWithType(photofiles::kMetadata), kTestFileBytes);
    ASSERT_TRUE(kept);
    EXPECT_EQ(plist::Value(*kept->dictPtr()), plist::Value(plist::Dict{{"time", plist::Value(5)}}));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(invalidations, 1);
    EXPECT_FALSE(fs::exists(session));
}

// Links in the bridge folder point wherever their maker chose: none is followed, each is named in the log, and
// the shots of the folder's own still come in (a photo whose metadata is a link with the time of its file).
TEST_F(LockScreenImportTest, LinksAreNeverFollowedIntoTheStore)
{
    LogCapture log;
    const fs::path outside = home() / "outside";
    fs::create_directories(outside / "shot");
    std::ofstream(outside / "secret") << "private bytes";
    std::ofstream(outside / "movie") << "outside movie";
    ASSERT_TRUE(LockShotWriter(outside / "writer").writeShot(photoBytes(9), 9));
    fs::rename(outside / "writer" / "0001", outside / "shot" / "0001");

    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 1));   // p.im a link to an outside file
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 2));   // m.dt a link
    ASSERT_TRUE(writer.writeShot(photoBytes(3), 3));   // a real shot with a live movie that is a link
    fs::remove(session / "0001" / photofiles::kPhoto);
    fs::create_symlink(outside / "secret", session / "0001" / photofiles::kPhoto);
    fs::remove(session / "0002" / photofiles::kMetadata);
    fs::create_symlink(outside / "shot" / "0001" / photofiles::kMetadata, session / "0002" / photofiles::kMetadata);
    fs::create_symlink(outside / "movie", session / "0003" / photofiles::kLive);
    fs::create_directory_symlink(outside / "shot" / "0001", session / "0004");   // a shot folder that is a link
    // Hard links: a photo and a companion that are second names of outside files.
    ASSERT_TRUE(writer.writeShot(photoBytes(5), 5));
    fs::remove(session / "0005" / photofiles::kPhoto);
    fs::create_hard_link(outside / "secret", session / "0005" / photofiles::kPhoto);
    fs::create_hard_link(outside / "movie", session / "0003" / photofiles::kRaw);
    // A photo and its RAW companion as one file, as the camera writes them, but that file an outside picture too.
    ASSERT_TRUE(files::writeAtomically(outside / "picture", photoBytes(6)));
    ASSERT_TRUE(writer.writeShot(photoBytes(6), 6));
    fs::remove(session / "0006" / photofiles::kPhoto);
    fs::create_hard_link(outside / "picture", session / "0006" / photofiles::kPhoto);
    fs::create_hard_link(outside / "picture", session / "0006" / photofiles::kRaw);

    EXPECT_TRUE(importOnce());
    PhotoManager store(photosRoot());
    store.reloadData();
    ASSERT_EQ(store.allPhotos().size(), 2u);
    EXPECT_EQ(files::readFile(store.allPhotos()[0]->photoFullPath(), kTestFileBytes).valueOr({}), photoBytes(2));
    Result<plist::Value> metadata =
        plist::readFile(store.allPhotos()[0]->photoPathWithType(photofiles::kMetadata), kTestFileBytes);
    ASSERT_TRUE(metadata);
    EXPECT_NE((*metadata)["time"].numberOr(9), 9);   // the outside shot's metadata is not read
    EXPECT_EQ(files::readFile(store.allPhotos()[1]->photoFullPath(), kTestFileBytes).valueOr({}), photoBytes(3));
    EXPECT_FALSE(fs::exists(fs::symlink_status(store.allPhotos()[1]->livePhotoPath())));
    EXPECT_FALSE(fs::exists(store.allPhotos()[1]->rawPhotoPath()));
    for (const char* skipped :
         {"0001/p.im", "0002/m.dt", "0003/live.mov", "session-A/0004", "0005/p.im", "0003/raw.dng", "0006/p.im"})
        EXPECT_TRUE(log.containsPart(std::string(skipped) + ": ")) << skipped;
    EXPECT_TRUE(fs::exists(outside / "secret"));
    EXPECT_TRUE(fs::exists(outside / "movie"));
    EXPECT_EQ(fs::hard_link_count(outside / "movie"), 1u);   // the session's name went with the folder
    EXPECT_TRUE(fs::exists(outside / "shot" / "0001" / photofiles::kPhoto));
    EXPECT_EQ(invalidations, 1);

    // A session folder that is itself a link is not imported at all.
    fs::create_directories(outside / "session");
    ASSERT_TRUE(LockShotWriter(outside / "session").writeShot(photoBytes(5), 5));
    fs::create_directory_symlink(outside / "session", session);
    EXPECT_FALSE(importOnce());
    EXPECT_EQ(stored().photos.size(), 2u);
    EXPECT_TRUE(log.containsPart("session-A: a link"));
}

// Another process swaps the shot's files for links to an outside file, again and again, while the import
// reads a large "m.dt": whatever it catches, nothing from outside the bridge folder reaches the store.
TEST_F(LockScreenImportTest, FilesSwappedForLinksWhileTheImportRunsBringNothingFromOutside)
{
    const std::vector<uint8_t> secret = {'o', 'u', 't', 's', 'i', 'd', 'e'};
    ASSERT_TRUE(files::writeAtomically(home() / "secret", secret));
    // An "m.dt" of a megabyte holds the import up between the photo's check and its read.
    const plist::Dict padded{{"time", plist::Value(1)}, {"pad", plist::Value(std::string(1 << 20, 'x'))}};
    Result<std::vector<uint8_t>> metadata = plist::serialize(plist::Value(padded), plist::Format::Xml);
    ASSERT_TRUE(metadata);
    for (int attempt = 0; attempt < 16; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(LockShotWriter(session).writeShot(photoBytes(attempt), attempt));
        const fs::path shot = session / "0001";
        ASSERT_TRUE(files::writeAtomically(shot / photofiles::kMetadata, *metadata));
        std::atomic<bool> stop = false;
        std::thread swapper([&] {
            // Alternately the shot's own photo and a link to the outside file, each put in place by a rename.
            for (int turn = 0; !stop; ++turn) {
                std::error_code ignored;
                const fs::path next = shot / ".next";
                if (turn % 2)
                    fs::create_symlink(home() / "secret", next, ignored);
                else
                    files::writeAtomically(next, photoBytes(attempt)).ok();
                fs::rename(next, shot / photofiles::kPhoto, ignored);
                fs::remove(next, ignored);
            }
        });
        // The swapping ends before the folder is handed back, which the test's system does by deleting it.
        auto stopSwapping = [&] {
            stop = true;
            if (swapper.joinable())
                swapper.join();
        };
        const bool finished = importOnce([&](const char* step) {
            if (std::string(step) == "notified")
                stopSwapping();
        });
        stopSwapping();
        EXPECT_TRUE(finished);
        for (const std::vector<uint8_t>& photo : stored().photos)
            ASSERT_NE(photo, secret);
        fs::remove_all(session);
    }
}

// A "p.im" larger than any photo the camera writes is refused before it is read, and nothing of it reaches the
// store; the folder's other shots still come in.
TEST_F(LockScreenImportTest, AShotLargerThanTheCameraWritesIsRefused)
{
    LogCapture log;
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 1));
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 2));
    fs::resize_file(session / "0001" / photofiles::kPhoto, LockScreenImport::largestShotBytes + 1);   // sparse

    EXPECT_TRUE(importOnce());
    EXPECT_EQ(stored().photos, (std::vector<std::vector<uint8_t>>{photoBytes(2)}));
    EXPECT_TRUE(log.containsPart("0001/p.im: larger than any photo the camera takes"));
    Result<uint64_t> storeSize = files::folderSize(photosRoot());
    ASSERT_TRUE(storeSize);
    EXPECT_LT(*storeSize, 1u << 20);
}

// The lock-screen camera's process is killed at each moment of writing its second shot: each shot is left whole
// or absent, never a photo without its metadata, and the next start imports the whole ones, each with its RAW
// file, and the whole photo left in a hidden build folder, and clears the session, with what the dead writer left
// half done. The RAW file is the photo's second name, in place with it.
TEST_F(LockScreenImportTest, AWriterKilledWhileWritingAShotLeavesItWholeOrAbsentAndAWholePhotoComesIn)
{
    LockedCameraCaptureManager& manager = LockedCameraCaptureManager::shared();
    for (int killedAt = 1; killedAt <= 3; ++killedAt) {   // before putting in place the photo, the metadata; never
        SCOPED_TRACE(killedAt);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Result<fs::path> open = manager.beginSession();
            if (!open || !LockShotWriter(*open).writeShot(photoBytes(1), 1, LockShotWriter::Companion::Raw))
                _exit(1);
            int files = 0;
            files::setBeforeRenameHookForTesting([killedAt, &files](const fs::path&) {
                if (++files == killedAt)
                    ::kill(::getpid(), SIGKILL);
            });
            (void)LockShotWriter(*open).writeShot(photoBytes(2), 2, LockShotWriter::Companion::Raw);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(killedAt == 3 ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : WIFSIGNALED(status));

        std::vector<fs::path> shots;
        for (const auto& session : fs::directory_iterator(manager.contentRoot()))
            for (const auto& shot : fs::directory_iterator(session.path()))
                if (shot.is_directory() && !shot.path().filename().string().starts_with('.'))
                    shots.push_back(shot.path());
        ASSERT_EQ(shots.size(), killedAt == 3 ? 2u : 1u);
        for (const fs::path& shot : shots)
            for (const char* name : {photofiles::kPhoto, photofiles::kRaw, photofiles::kMetadata})
                EXPECT_TRUE(fs::exists(shot / name)) << shot / name;
        // A writer killed once the photo was in place left it whole in the shot's hidden folder: it comes in too,
        // with its RAW file, and with the time its file was written.
        const size_t wholePhotos = killedAt == 1 ? 1 : 2;
        const size_t withRaw = wholePhotos;

        {
            PhotoManager store(photosRoot());
            store.reloadData();
            ZTAppContextHelper helper(&store);
            helper.imports()->retrieveCapturedContentWithCompletion([] {});
            helper.waitForPendingWork();
        }
        const Stored found = stored();
        EXPECT_EQ(found.photos.size(), wholePhotos);
        EXPECT_EQ(found.withRaw, withRaw);
        if (wholePhotos == 2) {
            EXPECT_EQ(found.photos, (std::vector<std::vector<uint8_t>>{photoBytes(1), photoBytes(2)}));
        }
        EXPECT_TRUE(fs::is_empty(manager.contentRoot()));
        fs::remove_all(photosRoot());
        fs::remove(LockScreenImportLedger::defaultPath());
    }
}

// Records of the import's progress that no import wrote: they name the store's second group, a camera run's, and
// a shot of the session as being added, a shot that holds only a movie and a RAW file. Nothing of that shot
// reaches the run's photos (its last, a live photo, keeps its own movie and gets no RAW file), and the session's
// whole shot comes in.
TEST_F(LockScreenImportTest, ACraftedListNeverGivesAShotsFilesToAPhotoThisImportDidNotAdd)
{
    const std::vector<uint8_t> ownMovie = {'o', 'w', 'n'};
    fs::path lastOfTheRun;
    {
        PhotoManager store(photosRoot());
        store.reloadData();
        const Result<PhotoManager::GroupPtr> first = store.openGroup();
        const Result<PhotoManager::GroupPtr> run = store.openGroup();
        ASSERT_TRUE(first && run);
        ASSERT_TRUE(store.addPhoto(photoBytes(91), {}, {}, {}, false, *first));
        ASSERT_TRUE(store.addPhoto(photoBytes(92), {}, {}, {}, false, *run));
        const Result<PhotoManager::ItemPtr> last = store.addPhoto(photoBytes(93), {}, {}, {}, false, *run);
        ASSERT_TRUE(last);
        ASSERT_EQ((*run)->iden(), 2);
        ASSERT_TRUE(files::writeAtomically((*last)->livePhotoPath(), ownMovie));
        lastOfTheRun = (*last)->photoFullPath().parent_path();
    }
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 1, LockShotWriter::Companion::Raw));
    fs::remove(session / "0001" / photofiles::kPhoto);
    fs::remove(session / "0001" / photofiles::kMetadata);
    ASSERT_TRUE(files::writeAtomically(session / "0001" / photofiles::kLive, std::vector<uint8_t>{'x'}));
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 2));
    const plist::Dict crafted{{session.filename().string(),
                               plist::Dict{{"group", 2}, {"done", plist::Array{}}, {"adding", std::string("0001")}}}};
    ASSERT_TRUE(plist::writeFile(ledgerPath(), plist::Value(crafted), plist::Format::Xml));

    EXPECT_TRUE(importOnce());
    EXPECT_EQ(files::readFile(lastOfTheRun / photofiles::kLive, kTestFileBytes).valueOr({}), ownMovie);
    EXPECT_FALSE(fs::exists(lastOfTheRun / photofiles::kRaw));
    const Stored found = stored();
    EXPECT_EQ(found.photos,
              (std::vector<std::vector<uint8_t>>{photoBytes(91), photoBytes(92), photoBytes(93), photoBytes(2)}));
    EXPECT_EQ(found.withRaw, 0u);
    EXPECT_EQ(invalidations, 1);
}

// The import's records stand where a file cannot be written (a folder in their place): they are set aside once,
// said in the log, and the shots come in, at this start and the next.
TEST_F(LockScreenImportTest, RecordsThatCannotBeKeptAreSetAsideAndTheShotsComeIn)
{
    LogCapture log;
    fs::create_directories(ledgerPath() / "inside");
    std::ofstream(ledgerPath() / "inside" / "note") << "kept";
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(LockShotWriter(session).writeShot(photoBytes(start), start));
        EXPECT_TRUE(importOnce());
        EXPECT_EQ(stored().photos.size(), size_t(start));
        EXPECT_FALSE(fs::exists(session));
    }
    EXPECT_EQ(log.linesHolding("set aside as imports.plist.corrupt-"), 1u);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(ledgerPath().parent_path()))
        if (entry.path().filename().string().starts_with("imports.plist.corrupt-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::exists(aside[0] / "inside" / "note"));
    EXPECT_TRUE(fs::is_regular_file(ledgerPath()));
}

TEST_F(LockScreenImportTest, StrayFileOnlyAddsNothingButFinishes)
{
    fs::create_directories(session);
    std::ofstream(session / "stray") << "x";
    EXPECT_TRUE(importOnce());
    EXPECT_TRUE(stored().photos.empty());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(invalidations, 1);
}

TEST_F(LockScreenImportTest, AStoreFailureKeepsTheFolderAndARerunAddsOnlyWhatIsMissing)
{
    LogCapture log;
    LockShotWriter writer(session);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(writer.writeShot(photoBytes(i), i));

    // The second photo's folder cannot be made (a file is in its place), as when the disk is full.
    fs::path blocker;
    EXPECT_FALSE(importOnce([&](const char* step) {
        if (std::string(step) == "group") {
            blocker = photosRoot() / photofiles::folderName(1) / photofiles::folderName(2);
            std::ofstream(blocker) << "in the way";
        }
    }));
    EXPECT_TRUE(log.containsPart("Error while processing files: "));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(invalidations, 0);
    EXPECT_TRUE(fs::exists(session / "0002" / photofiles::kPhoto));

    fs::remove(blocker);
    EXPECT_TRUE(importOnce());
    EXPECT_EQ(stored().photos, (std::vector<std::vector<uint8_t>>{photoBytes(1), photoBytes(2), photoBytes(3)}));
    EXPECT_EQ(invalidations, 1);
}

// A process killed at any point of an import and started again ends with every shot in the store once, the live
// one with its movie, which is never taken for one that did not land.
TEST_F(LockScreenImportTest, AnImportStoppedAfterAnyStepAndRunAgainStoresEachShotOnce)
{
    // The third shot is live, left as its writer stopped between putting its movie in place and clearing its mark.
    auto writeShots = [&] {
        LockShotWriter writer(session);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(writer.writeShot(photoBytes(i), i, LockShotWriter::Companion::Raw));
        std::ofstream(session / "0003" / photofiles::kLive) << "movie";
        std::ofstream(session / "0003" / LockShotWriter::awaitedMovieMarker);
    };
    int steps = 0;
    ASSERT_NO_FATAL_FAILURE(writeShots());
    EXPECT_TRUE(importOnce([&](const char*) { ++steps; }));
    ASSERT_GT(steps, 10);
    for (int stopAt = 1; stopAt <= steps; ++stopAt) {
        SCOPED_TRACE(stopAt);
        fs::remove_all(photosRoot());
        fs::remove(ledgerPath());
        ASSERT_NO_FATAL_FAILURE(writeShots());
        const LogCapture log;

        int step = 0;
        try {
            importOnce([&](const char*) {
                if (++step == stopAt)
                    throw StopHere{};
            });
        } catch (const StopHere&) {
        }
        if (fs::exists(session)) {
            EXPECT_TRUE(importOnce());
        }

        const Stored found = stored();
        EXPECT_EQ(found.photos, (std::vector<std::vector<uint8_t>>{photoBytes(1), photoBytes(2), photoBytes(3)}));
        EXPECT_EQ(found.withRaw, 3u);
        PhotoManager store(photosRoot());
        store.reloadData();
        EXPECT_TRUE(fs::exists(store.allPhotos().back()->livePhotoPath()));
        EXPECT_FALSE(log.containsPart("Live Photo movie could not be written"));
        EXPECT_FALSE(fs::exists(session));
    }
}

// The record of the imports is read as it stands, never through a link put in its place (whose file, elsewhere, could
// say the shots are done); and whatever group and shot it names, a companion never takes the place of a stored
// photo's own.
TEST_F(LockScreenImportTest, TheRecordIsNotReadThroughALinkAndNeverMakesACompanionReplaceAStoredOne)
{
    fs::path ownMovie;
    {
        PhotoManager store(photosRoot());
        auto photo = store.addPhoto(photoBytes(9), {});
        ASSERT_TRUE(photo);
        ownMovie = (*photo)->livePhotoPath();
        std::ofstream(ownMovie) << "the photo's own movie";
        LockScreenImportLedger elsewhere(home() / "elsewhere" / "imports.plist");
        elsewhere.session(session.filename().string()).done = {"0001", "0002"};
        ASSERT_TRUE(elsewhere.save());
        fs::create_directories(ledgerPath().parent_path());
        fs::create_symlink(home() / "elsewhere" / "imports.plist", ledgerPath());
    }
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 1));
    EXPECT_TRUE(importOnce());
    EXPECT_EQ(stored().photos, (std::vector<std::vector<uint8_t>>{photoBytes(9), photoBytes(1)}));

    // An import cut short after the shot's photo was moved, as a record naming the stored photo's group tells it.
    fs::remove(ledgerPath());
    LockScreenImportLedger ledger(ledgerPath());
    ledger.session("session-B") = {1, {}, "0001"};
    ASSERT_TRUE(ledger.save());
    session = home() / "content" / "session-B";
    fs::create_directories(session / "0001");
    std::ofstream(session / "0001" / photofiles::kLive) << "another shot's movie";
    EXPECT_TRUE(importOnce());
    const std::vector<uint8_t> movie = files::readFile(ownMovie, 64).value();
    EXPECT_EQ(std::string(movie.begin(), movie.end()), "the photo's own movie");
}

TEST_F(LockScreenImportTest, ListenerImportsInitialAndAddedFoldersOnceEach)
{
    LockedCameraCaptureManager& manager = LockedCameraCaptureManager::shared();
    Result<fs::path> earlier = manager.beginSession();   // ended while nobody listened
    ASSERT_TRUE(earlier);
    ASSERT_TRUE(LockShotWriter(*earlier).writeShot(photoBytes(1), 1));
    manager.endSession(*earlier);
    Result<fs::path> running = manager.beginSession();   // still shooting: not to be taken yet
    ASSERT_TRUE(running);
    ASSERT_TRUE(LockShotWriter(*running).writeShot(photoBytes(9), 9));

    PhotoManager store(photosRoot());
    store.reloadData();
    {
        ZTAppContextHelper helper(&store);
        helper.imports()->retrieveCapturedContentWithCompletion([] { FAIL() << "never called"; });
        helper.imports()->retrieveCapturedContentWithCompletion([] {});
        helper.waitForPendingWork();
        EXPECT_EQ(store.allPhotos().size(), 1u);
        EXPECT_TRUE(fs::exists(*running / "0001" / photofiles::kPhoto));

        Result<fs::path> later = manager.beginSession();
        ASSERT_TRUE(later);
        ASSERT_TRUE(LockShotWriter(*later).writeShot(photoBytes(2), 2));
        ASSERT_TRUE(LockShotWriter(*later).writeShot(photoBytes(3), 3));
        manager.endSession(*later);
        manager.endSession(*later);   // reported twice
        helper.waitForPendingWork();
        EXPECT_FALSE(fs::exists(*earlier));
        EXPECT_FALSE(fs::exists(*later));
    }
    EXPECT_EQ(store.allPhotos().size(), 3u);
    EXPECT_EQ(store.groups().size(), 2u);
    fs::remove_all(*running);
}

// A folder whose import failed stays with its shots, and the person is told once how many wait; when the system
// reports it again, it is imported then, not at the next launch.
TEST_F(LockScreenImportTest, AFolderReportedAgainAfterAFailedImportIsToldOnceAndImportedAtOnce)
{
    LockedCameraCaptureManager& manager = LockedCameraCaptureManager::shared();
    PhotoManager store(photosRoot());
    store.reloadData();
    ZTAppContextHelper helper(&store);
    helper.imports()->retrieveCapturedContentWithCompletion([] {});
    helper.waitForPendingWork();
    Result<fs::path> ended = manager.beginSession();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(LockShotWriter(*ended).writeShot(photoBytes(1), 1));
    ASSERT_TRUE(LockShotWriter(*ended).writeShot(photoBytes(2), 2));
    {
        const FileSizeLimit full(1);   // nothing can be written: not the import's records, not the photo
        manager.endSession(*ended);
        helper.waitForPendingWork();
        manager.endSession(*ended);   // reported again, still full
        helper.waitForPendingWork();
    }
    EXPECT_TRUE(store.allPhotos().empty());
    ASSERT_TRUE(fs::exists(*ended / "0001" / photofiles::kPhoto));
    // The person is told once how many shots wait, and why.
    dispatch::RunLoop::main().drain();
    const auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), LockScreenImports::waitingTitle);
    EXPECT_EQ(alerts[0]->message(),
              "2 shots taken on the lock screen could not be brought into the app, because "
              "storage space on your device is full. They are kept, and come in when the app "
              "is opened again.");
    alerts[0]->dismissWithClickedButtonIndex(0, false);

    manager.endSession(*ended);
    helper.waitForPendingWork();
    EXPECT_EQ(store.allPhotos().size(), 2u);
    EXPECT_FALSE(fs::exists(*ended));
}

// The application quits while imports run: its bridge goes before the store does, and no import may still be
// working on the store then.
TEST_F(LockScreenImportTest, TheBridgeGoesOnlyOnceTheImportsItQueuedAreDone)
{
    LockedCameraCaptureManager& manager = LockedCameraCaptureManager::shared();
    auto store = std::make_unique<PhotoManager>(photosRoot());
    store->reloadData();
    std::vector<fs::path> sessions;
    {
        ZTAppContextHelper helper(store.get());
        helper.imports()->retrieveCapturedContentWithCompletion([] {});
        for (int s = 0; s < 3; ++s) {
            Result<fs::path> ended = manager.beginSession();
            ASSERT_TRUE(ended);
            for (int i = 0; i < 8; ++i)
                ASSERT_TRUE(LockShotWriter(*ended).writeShot(photoBytes(s * 8 + i), s * 8 + i));
            manager.endSession(*ended);
            sessions.push_back(*ended);
        }
    }
    EXPECT_EQ(store->allPhotos().size(), 24u);
    EXPECT_EQ(store->groups().size(), 3u);
    store.reset();
    for (const fs::path& folder : sessions)
        EXPECT_FALSE(fs::exists(folder));
}

TEST_F(LockScreenImportTest, ASessionLeftOpenByAProcessThatDiedIsImportedAtTheNextLaunchOnce)
{
    LockedCameraCaptureManager& manager = LockedCameraCaptureManager::shared();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process shooting on the lock screen dies with its session open.
        Result<fs::path> open = manager.beginSession();
        const bool written = open && LockShotWriter(*open).writeShot(photoBytes(4), 4)
            && LockShotWriter(*open).writeShot(photoBytes(5), 5);
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Result<fs::path> running = manager.beginSession();   // this process's own, still shooting
    ASSERT_TRUE(running);

    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        PhotoManager store(photosRoot());
        store.reloadData();
        ZTAppContextHelper helper(&store);
        helper.imports()->retrieveCapturedContentWithCompletion([] {});
        helper.waitForPendingWork();
        EXPECT_EQ(store.allPhotos().size(), 2u);
        EXPECT_EQ(store.groups().size(), 1u);
    }
    EXPECT_TRUE(fs::exists(*running));
    fs::remove_all(*running);
}

// The lock screen filled the disk: the photos are moved into the store, not copied, so they come in although no
// file as large as a photo can be written any more.
TEST_F(LockScreenImportTest, PhotosAreMovedIntoTheStoreSoADiskTheLockScreenFilledStillTakesThem)
{
    LockShotWriter writer(session);
    std::vector<std::vector<uint8_t>> photos;
    for (int i = 1; i <= 3; ++i) {
        photos.push_back(largePhotoBytes(i));
        ASSERT_GT(photos.back().size(), 8u * 1024);   // twice the largest file that can be written
        ASSERT_TRUE(writer.writeShot(photos.back(), i, LockShotWriter::Companion::Raw));
    }
    {
        const FileSizeLimit full(4 * 1024);   // the records and the metadata fit, a photo does not
        EXPECT_TRUE(importOnce());
    }
    EXPECT_EQ(stored().photos, photos);
    EXPECT_EQ(stored().withRaw, 3u);
    EXPECT_EQ(invalidations, 1);
}

// A shot is kept only when its photo is a picture: a file of zeros (as a damaged or crafted shot may be) is refused
// with a line, and the folder's other shots come in.
TEST_F(LockScreenImportTest, AShotWhosePhotoIsNoPictureIsRefused)
{
    LogCapture log;
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(std::vector<uint8_t>(4096, 0), 1));
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 2));
    std::vector<uint8_t> truncated = photoBytes(3);
    truncated.resize(20);   // a JPEG's start without its picture
    ASSERT_TRUE(writer.writeShot(truncated, 3));

    EXPECT_TRUE(importOnce());
    EXPECT_EQ(stored().photos, (std::vector<std::vector<uint8_t>>{photoBytes(2)}));
    EXPECT_TRUE(log.containsPart("0001/p.im: no picture"));
    EXPECT_TRUE(log.containsPart("0003/p.im: no picture"));
    EXPECT_EQ(invalidations, 1);
}

// A RAW shot whose private directory (tag 0xF000) only LibRaw follows, to a pattern it crashes on, comes in by its
// preview as any RAW shot does, and so do the shots beside it; the store then starts with it (its size read from its
// directories), and its picture is a clear error of that photo.
TEST_F(LockScreenImportTest, ARawShotThatCrashesLibRawIsThatPhotosErrorAndTheStoreStarts)
{
    LockShotWriter writer(session);
    const plist::Data crashing = testrawphotos::withPrivateDirectoryOf36Colours(testrawphotos::dng(64, 48, 1, true));
    ASSERT_TRUE(writer.writeShot(crashing, 1));
    ASSERT_TRUE(writer.writeShot(photoBytes(2), 2));
    EXPECT_TRUE(importOnce());

    PhotoManager store(photosRoot());
    store.reloadData();
    const auto photos = store.allPhotos();
    ASSERT_EQ(photos.size(), 2u);
    const auto& raw = photos[0];
    EXPECT_EQ(raw->photoFullShownSize().valueOr({}), (Size{64, 48}));
    const Result<Image> read = raw->readPhotoFull(0, Image::PixelsKept::WhileInUse);
    ASSERT_TRUE(read) << read.error().message;
    const Result<BitmapRef> pixels = read->bitmap();
    ASSERT_FALSE(pixels);
    EXPECT_NE(pixels.error().message.find(testrawphotos::kReaderCrashSays), std::string::npos)
        << pixels.error().message;
    EXPECT_TRUE(photos[1]->readPhotoFull(0).value().bitmap());
}

// What a stopped writer left in hidden names: a build folder holding a whole photo comes in (with its metadata,
// or the time of its file); one without a whole photo, and a movie the camera was recording, go with the folder,
// each named in the log.
TEST_F(LockScreenImportTest, AWholePhotoInAHiddenBuildFolderComesInAndTheRestGoesLogged)
{
    LogCapture log;
    LockShotWriter writer(session);
    ASSERT_TRUE(writer.writeShot(photoBytes(1), 1));
    const fs::path whole = session / ".shot-whole";
    fs::create_directories(whole);
    ASSERT_TRUE(files::writeAtomically(whole / photofiles::kPhoto, photoBytes(2)));
    ASSERT_TRUE(files::writeAtomically(whole / photofiles::kRaw, photoBytes(2)));
    const fs::path half = session / ".shot-half";
    fs::create_directories(half);
    std::vector<uint8_t> cut = photoBytes(3);
    cut.resize(cut.size() / 2);
    ASSERT_TRUE(files::writeAtomically(half / ".p.im.partial", cut));
    std::ofstream(session / ".recording.mov") << "movie";

    EXPECT_TRUE(importOnce());
    EXPECT_EQ(stored().photos, (std::vector<std::vector<uint8_t>>{photoBytes(1), photoBytes(2)}));
    EXPECT_EQ(stored().withRaw, 1u);
    EXPECT_TRUE(log.containsPart(".shot-whole: the photo is kept with the time its file was written"));
    EXPECT_TRUE(log.containsPart(".shot-half: a shot its writer never finished"));
    EXPECT_TRUE(log.containsPart(".recording.mov: left unfinished"));
    EXPECT_FALSE(fs::exists(session));
}

TEST(LockShotWriter, FoldersAreNumberedAboveExistingOnesAndNeverReused)
{
    const fs::path session = fs::temp_directory_path() / ("lockshot-" + std::to_string(::getpid()));
    fs::remove_all(session);
    fs::create_directories(session / "0007");
    LockShotWriter writer(session);
    Result<fs::path> shot = writer.writeShot(photoBytes(1), 5, LockShotWriter::Companion::Portrait);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->filename(), "0008");
    EXPECT_EQ(*files::readFile(*shot / photofiles::kPortrait, kTestFileBytes), photoBytes(1));
    Result<plist::Value> metadata = plist::readFile(*shot / photofiles::kMetadata, kTestFileBytes);
    ASSERT_TRUE(metadata);
    EXPECT_TRUE((*metadata)["time"].isReal());
    fs::create_directories(session / "9999");
    EXPECT_EQ(writer.writeShot(photoBytes(2), 6)->filename(), "10000");
    fs::remove_all(session);
}

}
