#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

#include "platform/av/capture/DngWriter.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/graphics/RawReaderProcess.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/PendingAutoSave.h"
#include "src/Classes/Capture/Shooting/PhotoAutoSaver.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRawPhotos.h"
#include "tests/zentrix_core/Capture/Shooting/HeldPhotoLibrary.h"
#include "tests/zentrix_core/PhotoManager/TestDng.h"
#include "tests/zentrix_core/PhotoManager/TestLiveMovie.h"

namespace photoautosavertests {

namespace {

namespace IP = ImageProperty;

const plist::Dict& dictAt(const plist::Dict& dict, const char* key)
{
    static const plist::Dict none;
    const auto found = dict.find(key);
    return found != dict.end() && found->second.dictPtr() ? *found->second.dictPtr() : none;
}

std::string stringAt(const plist::Dict& dict, const char* key)
{
    const auto found = dict.find(key);
    return found == dict.end() ? std::string() : found->second.stringOr("");
}

// What exiftool reads of a file: its tags by name, numbers as numbers.
std::string exiftool(const std::filesystem::path& file)
{
    const std::filesystem::path out = file.parent_path() / "exiftool.txt";
    if (std::system(("exiftool -s -n -Make -Model -DateTimeOriginal -SubSecDateTimeOriginal -DNGVersion '"
                     + file.string() + "' > '" + out.string() + "'")
                        .c_str())
        != 0)
        return {};
    const plist::Data text = files::readFile(out, kTestFileBytes).valueOr({});
    std::filesystem::remove(out);
    return std::string(text.begin(), text.end());
}

class PhotoAutoSaverTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        UserDefaults::resetStandardUserDefaults();
        library().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
        store = std::make_unique<PhotoManager>(home() / "photos");
        saver = std::make_unique<PhotoAutoSaver>(PhotoAutoSaver::Panel{
            [this](size_t count) { shownCount = count; },
            [this] { hidden = true; },
            [this](const std::string& title, const std::string&) { alerts.push_back(title); },
        });
    }
    void TearDown() override
    {
        saver.reset();
        // The library is the process's one: the next test's user has allowed it, as every test's does.
        library().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
        TempHome::TearDown();
    }
    static photos::PhotoLibrary& library() { return photos::PhotoLibrary::sharedPhotoLibrary(); }
    // The capture times the library's photos carry, in the library's order.
    static std::vector<double> savedCaptureTimes()
    {
        std::vector<double> times;
        for (const photos::Asset& asset : library().fetchAssets()) {
            const plist::Dict properties =
                copyImageProperties(files::readFile(asset.resources[0].fileURL, kTestFileBytes).valueOr({})).value();
            times.push_back(std::stod(stringAt(dictAt(properties, IP::ExifDictionary), "qxZT-Time")));
        }
        return times;
    }

    std::shared_ptr<PhotoItem> storePhoto(double time, std::optional<services::Location> location = std::nullopt)
    {
        const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
        return store->addPhoto(jpeg, capturemetadata::metadata(time, location)).value();
    }
    void saveAll()
    {
        saver->start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([this] { return hidden || !alerts.empty(); }));
    }

    void resumeAfterAKillMidChange(bool recoveredFirst);

    std::unique_ptr<PhotoManager> store;
    std::unique_ptr<PhotoAutoSaver> saver;
    size_t shownCount = 0;
    bool hidden = false;
    std::vector<std::string> alerts;
};

TEST(CaptureMetadata, GPSKeepsSignsInReferencesAndUsesUTC)
{
    services::Location location;
    location.coordinate = {-33.9, -151.2};
    location.altitude = -5;
    location.timestamp = 1704067199.25;   // 2023-12-31 23:59:59.25 UTC
    const plist::Dict gps = capturemetadata::gpsDictionary(location);
    EXPECT_DOUBLE_EQ(gps.at(IP::GPSLatitude).numberOr(0), 33.9);
    EXPECT_EQ(stringAt(gps, IP::GPSLatitudeRef), "S");
    EXPECT_EQ(stringAt(gps, IP::GPSLongitudeRef), "W");
    EXPECT_DOUBLE_EQ(gps.at(IP::GPSAltitude).numberOr(0), 5);
    EXPECT_EQ(gps.at(IP::GPSAltitudeRef).numberOr(0), 1);
    // "YYYY" would give the week-based 2024 here.
    EXPECT_EQ(stringAt(gps, IP::GPSDateStamp), "2023:12:31");
    EXPECT_EQ(stringAt(gps, IP::GPSTimeStamp), "23:59:59.25");

    EXPECT_EQ(capturemetadata::metadata(12, std::nullopt).count("gps"), 0u);
}

TEST_F(PhotoAutoSaverTest, SavesInStoreOrderWithCaptureTimeMakerModelAndGPS)
{
    services::Location location;
    location.coordinate = {-33.9, 151.2};
    location.altitude = -5;
    location.timestamp = 1700000000;
    const double times[] = {1700000000.125, 1700000100, 1700000200};
    for (double time : times)
        saver->enqueue(storePhoto(time, location));
    saveAll();
    EXPECT_EQ(shownCount, 3u);
    EXPECT_TRUE(alerts.empty());

    const std::vector<photos::Asset> assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 3u);
    for (size_t i = 0; i < assets.size(); ++i) {
        ASSERT_EQ(assets[i].resources.size(), 1u);
        EXPECT_EQ(assets[i].resources[0].originalFilename, "IMG_000" + std::to_string(i + 1) + ".JPG");
        const plist::Dict properties =
            copyImageProperties(files::readFile(assets[i].resources[0].fileURL, kTestFileBytes).valueOr({})).value();
        const plist::Dict& exif = dictAt(properties, IP::ExifDictionary);
        const plist::Dict& tiff = dictAt(properties, IP::TIFFDictionary);
        const plist::Dict& gps = dictAt(properties, IP::GPSDictionary);
        const DateFormatter local("yyyy:MM:dd HH:mm:ss");
        EXPECT_EQ(stringAt(exif, "DateTimeOriginal"), local.stringFromDate(times[i]));
        EXPECT_EQ(stringAt(tiff, "DateTime"), local.stringFromDate(times[i]));
        EXPECT_EQ(stringAt(tiff, "Make"), "Tessaro");
        EXPECT_EQ(stringAt(tiff, "Model"), "Zentrix");
        EXPECT_EQ(stringAt(gps, IP::GPSLatitudeRef), "S");
        EXPECT_NEAR(gps.at(IP::GPSLatitude).numberOr(0), 33.9, 1e-4);
        EXPECT_EQ(gps.at(IP::GPSAltitudeRef).numberOr(0), 1);
        EXPECT_EQ(properties.at(IP::PixelWidth).numberOr(0), 64);
    }
    const plist::Dict first =
        copyImageProperties(files::readFile(assets[0].resources[0].fileURL, kTestFileBytes).valueOr({})).value();
    EXPECT_EQ(stringAt(dictAt(first, IP::ExifDictionary), "qxZT-Time"), "1700000000.125");
}

TEST_F(PhotoAutoSaverTest, MissingPhotoSkippedAndFailedSavesToldWithPhotosKept)
{
    const auto missing = storePhoto(1);
    std::filesystem::remove(missing->photoFullPath());
    saver->enqueue(missing);
    saver->enqueue(storePhoto(2));
    saver->enqueue(storePhoto(3));
    int writes = 0;
    library().setWriteCheckForTesting([&](const std::filesystem::path&) -> Result<void> {
        if (++writes == 2)
            return makeError("disk full");
        return {};
    });
    saveAll();
    library().setWriteCheckForTesting({});
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([this] { return !alerts.empty(); }));
    EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
    EXPECT_EQ(library().fetchAssets().size(), 1u);
    EXPECT_EQ(store->allPhotos().size(), 3u);
}

// Photos the library refuses for want of space are what the alert says: kept, and saved by the next save of the
// process (before its own photos) or, the process ended, by the next start; each once.
TEST_F(PhotoAutoSaverTest, PhotosTheLibraryRefusesAreSavedByTheNextSaveOrStart)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    std::string message;
    PhotoAutoSaver::Panel panel{[](size_t) {}, [this] { hidden = true; },
                                [&](const std::string& title, const std::string& text) {
                                    alerts.push_back(title);
                                    message = text;
                                }};
    auto full = [](const std::filesystem::path& to) -> Result<void> {
        return to.extension() == ".plist" ? Result<void>() : makeError("No space left on device", ENOSPC);
    };
    for (bool sameProcess : {true, false}) {
        SCOPED_TRACE(sameProcess ? "the next save" : "the next start");
        const size_t before = library().fetchAssets().size();
        alerts.clear();
        hidden = false;
        auto saving = std::make_unique<PhotoAutoSaver>(panel, pending);
        saving->enqueue(storePhoto(1700000000));
        saving->enqueue(storePhoto(1700000001));
        library().setWriteCheckForTesting(full);
        saving->start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden && !alerts.empty(); }));
        library().setWriteCheckForTesting({});
        EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
        EXPECT_EQ(message,
                  "2 photos could not be saved to the camera roll: there is not enough space. They are kept "
                  "in the app and saved to the camera roll with the next auto-save, or when Zentrix starts "
                  "again.");
        EXPECT_TRUE(saving->failedForSpace());
        EXPECT_EQ(library().fetchAssets().size(), before);
        if (sameProcess) {
            saving->enqueue(storePhoto(1700000002));
        } else {
            saving.reset();
            store->reloadData();
            saving = std::make_unique<PhotoAutoSaver>(panel, pending);
            EXPECT_EQ(saving->resumeUnfinished(store->allPhotos()), 2u);
        }
        hidden = false;
        alerts.clear();
        saving->start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(library().fetchAssets().size(), before + (sameProcess ? 3 : 2));
        EXPECT_FALSE(std::filesystem::exists(pending));
    }
}

// A photo whose record of the save cannot be written (its write undone as it is put in place) is not handed to the
// library, where the review's save could not tell it was there: it is kept and saved, once, by the next auto-save.
TEST_F(PhotoAutoSaverTest, APhotoWhoseRecordCannotBeWrittenIsKeptForTheNextSave)
{
    struct RecordWritesUndone {
        RecordWritesUndone()
        {
            files::setBeforeRenameHookForTesting([](const std::filesystem::path& temporary) {
                if (temporary.filename().string().find(photofiles::kSavedToLibrary) != std::string::npos)
                    std::filesystem::remove(temporary);
            });
        }
        ~RecordWritesUndone() { files::setBeforeRenameHookForTesting({}); }
    };
    saver->enqueue(storePhoto(1700000000));
    {
        const RecordWritesUndone undone;
        saveAll();
    }
    EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
    EXPECT_EQ(saver->waitingForRetry(), 1u);
    EXPECT_TRUE(library().fetchAssets().empty());

    alerts.clear();
    hidden = false;
    saveAll();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(library().fetchAssets().size(), 1u);
}

// A record the disk has no room for is told as the full disk it is: the photos are kept for the next save.
TEST_F(PhotoAutoSaverTest, ARecordTheDiskHasNoRoomForIsToldAsNotEnoughSpace)
{
    std::string message;
    PhotoAutoSaver saving({[](size_t) {}, [this] { hidden = true; },
                           [&](const std::string& title, const std::string& text) {
                               alerts.push_back(title);
                               message = text;
                           }});
    saving.enqueue(storePhoto(1700000000));
    saving.enqueue(storePhoto(1700000001));
    {
        const FileSizeLimit full(64);   // the record takes some hundred bytes
        saving.start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden && !alerts.empty(); }));
    }
    EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
    EXPECT_EQ(message.rfind("2 photos could not be saved to the camera roll: there is not enough space.", 0), 0u)
        << message;
    EXPECT_EQ(saving.waitingForRetry(), 2u);
    EXPECT_TRUE(library().fetchAssets().empty());
}

// The panel and its Cancel stay only while a photo waits to be handed to the library: with the last one handed,
// the controls are back at once, not after the library's answer reaches the screen. Photos queued while the
// library still works on it follow it under the panel again.
TEST_F(PhotoAutoSaverTest, ThePanelGoesOnceTheLastPhotoIsWithTheLibraryAndComesBackForPhotosQueuedMeanwhile)
{
    const size_t before = library().fetchAssets().size();
    int shown = 0, handedOver = 0;
    PhotoAutoSaver saving(
        {[&](size_t count) { ++shown, shownCount = count; }, [this] { hidden = true; }, {}, [&] { ++handedOver; }});
    {
        HeldPhotoLibrary held;
        saving.enqueue(storePhoto(1700000000));
        saving.start();
        ASSERT_TRUE(held.waitUntilHeld());
        EXPECT_EQ(handedOver, 1);
        EXPECT_TRUE(saving.isSaving());
        EXPECT_FALSE(hidden);

        saving.enqueue(storePhoto(1700000001));
        saving.enqueue(storePhoto(1700000002));
        saving.start();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(shownCount, 2u);
        held.release();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([this] { return hidden; }));
    }
    EXPECT_EQ(handedOver, 2);   // the last of the three, not each
    EXPECT_EQ(library().fetchAssets().size(), before + 3);
}

TEST_F(PhotoAutoSaverTest, ASaveCutShortByTheEndOfTheProcessGoesOnAtTheNextStartSavingEachPhotoOnce)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    const double times[] = {1700000000, 1700000001, 1700000002, 1700000003};
    PhotoAutoSaver::Panel panel{[this](size_t count) { shownCount = count; }, [this] { hidden = true; }, {}};
    {
        PhotoAutoSaver ending(panel, pending);
        for (double time : times)
            ending.enqueue(storePhoto(time));
        ending.start();
    }   // the process ends with the first photo on its way to the library, which still writes it
    ASSERT_TRUE(std::filesystem::exists(pending));
    library().waitForChangesUnderWay();
    ASSERT_EQ(library().fetchAssets().size(), 1u);

    store->reloadData();
    PhotoAutoSaver next(panel, pending);
    EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), 3u) << "the photo the library holds is not saved again";
    next.start();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
    const std::vector<double> saved = savedCaptureTimes();
    EXPECT_EQ(std::multiset<double>(saved.begin(), saved.end()),
              (std::multiset<double>(std::begin(times), std::end(times))));
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), 0u);
}

// The state a kill leaves, as the next start finds it: photos handed to the library as assets, one of which the
// library finishes from its change journal, the other never written. The resume finishes the library's change
// itself when nothing has yet.
TEST_F(PhotoAutoSaverTest, AResumedSaveSkipsThePhotoTheLibraryTookInFromItsJournal)
{
    for (bool recoveredFirst : {true, false}) {
        SCOPED_TRACE(recoveredFirst ? "the library recovered at start" : "the resume alone");
        resumeAfterAKillMidChange(recoveredFirst);
    }
}

void PhotoAutoSaverTest::resumeAfterAKillMidChange(bool recoveredFirst)
{
    ASSERT_TRUE(store->removeAll());
    std::filesystem::remove_all(paths::photoLibrary());
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    const auto adopted = storePhoto(1700000000);
    const auto lost = storePhoto(1700000001);
    const auto queued = storePhoto(1700000002);
    const std::filesystem::path folder = paths::photoLibrary();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(files::writeAtomically(folder / "IMG_0001.JPG", adopted->photoFullData().value()));
    const photos::Asset asset{"A/L0/001",
                              photos::MediaType::Image,
                              1700000000,
                              std::nullopt,
                              {{photos::ResourceType::Photo, "IMG_0001.JPG", folder / "IMG_0001.JPG"}}};
    ASSERT_TRUE(plist::writeFile(folder / ".library-change.plist",
                                 plist::Value(plist::Array{photos::libraryindex::recordOf(asset)}),
                                 plist::Format::Xml));
    std::string log;
    for (const auto& item : {adopted, lost, queued})
        log += "+ " + item->photoFullPath().string() + "\n";
    log += "> A/L0/001 " + adopted->photoFullPath().string() + "\n";
    log += "> B/L0/001 " + lost->photoFullPath().string() + "\n";
    log += "- " + queued->photoFullPath().string();   // cut short by the kill: no newline
    ASSERT_TRUE(files::writeAtomically(pending, plist::Data(log.begin(), log.end())));

    if (recoveredFirst) {
        ASSERT_TRUE(library().recoverInterruptedChanges());
    }
    hidden = false;
    PhotoAutoSaver next({[this](size_t count) { shownCount = count; }, [this] { hidden = true; }, {}}, pending);
    EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), 2u);
    next.start();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
    EXPECT_EQ(library().fetchAssets().size(), 3u);
}

// Cancel while a photo is on its way to the library, then the saver goes (the process ends) before the library
// answers: the photo is in the library once after the next start, whether the library finished it meanwhile or
// the process was killed before it wrote anything. The cancelled photos are not saved.
TEST_F(PhotoAutoSaverTest, ASaveCancelledAndLeftBeforeTheLibraryAnswersIsSavedOnceAtTheNextStart)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    const PhotoAutoSaver::Panel panel{[](size_t) {}, [this] { hidden = true; }, {}};
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed before the library wrote it" : "the library answers after the saver went");
        const size_t before = library().fetchAssets().size();
        std::optional<plist::Data> leftByTheKill;
        {
            HeldPhotoLibrary held;
            {
                PhotoAutoSaver saving(panel, pending);
                saving.enqueue(storePhoto(1700000000));
                saving.enqueue(storePhoto(1700000001));
                saving.start();
                ASSERT_TRUE(held.waitUntilHeld());
                saving.cancel();
            }
            if (killed)
                leftByTheKill = files::readFile(pending, kTestFileBytes).value();
            held.release(killed ? std::optional<std::string>("the process is gone") : std::nullopt);
        }
        dispatch::RunLoop::main().drain();
        if (leftByTheKill) {
            ASSERT_TRUE(files::writeAtomically(pending, *leftByTheKill));
        }
        store->reloadData();
        PhotoAutoSaver next(panel, pending);
        EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), killed ? 1u : 0u);
        hidden = false;
        next.start();
        if (killed) {
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
        }
        EXPECT_EQ(library().fetchAssets().size(), before + 1);
        EXPECT_EQ(PhotoAutoSaver(panel, pending).resumeUnfinished(store->allPhotos()), 0u);
    }
}

// A photo the auto-save gave up on before handing it to the library ("+" then "-") is not tried again at the
// next start nor the one after, also when it belongs to a run that never came to its save; one queued again once
// it was done with ("+", "-", "+") is still owed, and saved at the next start, once.
TEST_F(PhotoAutoSaverTest, APhotoGivenUpOnIsNotTriedAgainAtEveryStartUnlessQueuedAgain)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    const PhotoAutoSaver::Panel panel{[](size_t) {}, [this] { hidden = true; }, {}};
    const auto earlier = storePhoto(1);   // group 1
    const auto queuedAgain = storePhoto(3);
    store->setAddGroupFlag(true);
    const auto ofTheRun = storePhoto(2);   // group 2, shot by the run begun after group 1
    const std::string again = queuedAgain->photoFullPath().string();
    const std::string log = "+ " + earlier->photoFullPath().string() + "\n- " + earlier->photoFullPath().string()
        + "\n+ " + again + "\n- " + again + "\n+ " + again + "\nrun 1\n+ " + ofTheRun->photoFullPath().string() + "\n- "
        + ofTheRun->photoFullPath().string() + "\n";
    ASSERT_TRUE(files::writeAtomically(pending, plist::Data(log.begin(), log.end())));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        PhotoAutoSaver next(panel, pending);
        EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), start == 1 ? 1u : 0u);
        next.start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !next.isSaving(); }));
    }
    EXPECT_EQ(savedCaptureTimes(), std::vector<double>{3});
}

// While the resume still reads what the last process left, this process's own save leaves the record as it is but
// for its appended lines: a process ended then leaves the next start the last one's photos all the same.
TEST_F(PhotoAutoSaverTest, TheRecordIsNotRewrittenWhileTheResumeReadsIt)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    const auto left = storePhoto(1);
    const std::string log = "+ " + left->photoFullPath().string() + "\n";
    ASSERT_TRUE(files::writeAtomically(pending, plist::Data(log.begin(), log.end())));
    PhotoAutoSaver saver({[](size_t) {}, [this] { hidden = true; }, {}}, pending);
    std::optional<size_t> resumed;
    saver.resumeUnfinishedInBackground(store->allPhotos(), [&](size_t count) { resumed = count; });
    // A run shot at once, with auto-save on, and its save started before the resume is answered.
    saver.runStarted(true, 1);
    store->setAddGroupFlag(true);
    saver.enqueue(storePhoto(2));
    saver.start();
    const std::vector<std::filesystem::path> leftForTheNextStart = PendingAutoSave(pending).read().queued;
    EXPECT_NE(std::find(leftForTheNextStart.begin(), leftForTheNextStart.end(), left->photoFullPath()),
              leftForTheNextStart.end());
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return resumed.has_value() && hidden; }));
    EXPECT_EQ(*resumed, 1u);
    // The photo resumed follows the run's in the save under way, or in the next.
    saver.start();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !saver.isSaving(); }));
    const std::vector<double> saved = savedCaptureTimes();
    EXPECT_EQ(std::multiset<double>(saved.begin(), saved.end()), (std::multiset<double>{1, 2}));
}

// A live photo the review saved as captured, with its movie, is in the library as the auto-save would put it and
// more: the auto-save meeting it afterwards saves nothing, where its still alone would be the photo a second time. With
// the date stamp on, what the auto-save gives the library is the stamped picture, which the review's save does not
// hold: that is saved.
TEST_F(PhotoAutoSaverTest, ALivePhotoTheReviewSavedWithItsMovieIsSavedAgainByTheAutoSaveOnlyStamped)
{
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped ? "stamped" : "not stamped");
        UserDefaults::standardUserDefaults().setBool(stamped, keys::timestamps);
        const auto live = storePhoto(1);
        testlivemovie::writeLiveMovie(live->livePhotoPath());
        std::optional<Result<void>> reviewSaved;
        photolibraryrecord::handToLibrary(
            live, photolibraryrecord::kAsCaptured,
            [&](photos::AssetCreationRequest& request, const std::string&) {
                request.addResourceWithType(photos::ResourceType::Photo, live->photoFullData().value());
                request.addResourceWithType(photos::ResourceType::PairedVideo, live->livePhotoPath());
            },
            [&](Result<void> saved) { dispatch::mainQueue().async([&, saved] { reviewSaved = saved; }); });
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return reviewSaved.has_value(); }));
        ASSERT_TRUE(*reviewSaved) << reviewSaved->error().message;
        const size_t held = library().fetchAssets().size();

        hidden = false;
        saver->enqueue(live);
        ASSERT_NO_FATAL_FAILURE(saveAll());
        EXPECT_EQ(library().fetchAssets().size(), held + (stamped ? 1 : 0));
    }
}

// Killed while shooting: the run's photos are saved at the next start, even those not yet queued; the photos
// of earlier runs are not.
TEST_F(PhotoAutoSaverTest, ARunCutShortIsSavedAtTheNextStartOnce)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    PhotoAutoSaver::Panel panel{[this](size_t count) { shownCount = count; }, [this] { hidden = true; }, {}};
    storePhoto(1);   // group 1, an earlier run
    {
        PhotoAutoSaver killed(panel, pending);
        killed.runStarted(true, 1);
        store->setAddGroupFlag(true);
        killed.enqueue(storePhoto(2));
        storePhoto(3);   // stored, and the process killed before the screen heard of it
    }
    store->reloadData();
    {
        PhotoAutoSaver next(panel, pending);
        EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), 2u);
        next.start();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
    }
    EXPECT_EQ(library().fetchAssets().size(), 2u);
    EXPECT_EQ(PhotoAutoSaver(panel, pending).resumeUnfinished(store->allPhotos()), 0u);

    // A run with auto-save off after one that never came to its save: nothing of it is saved later.
    {
        PhotoAutoSaver earlier(panel, pending);
        earlier.runStarted(true, 2);
        earlier.runStarted(false, 2);
        store->setAddGroupFlag(true);
        storePhoto(4);
    }
    EXPECT_EQ(PhotoAutoSaver(panel, pending).resumeUnfinished(store->allPhotos()), 0u);
}

// The record of an unfinished save is read off the main thread, in time linear in its length, whatever it holds:
// the same photos queued and given up tens of thousands of times, lines of no kind (told once, with their count)
// and "run" lines of no number (passed over: none is a run after group 0, which would save every stored photo). The
// photos left are queued once each, in order, when the main queue hears the answer.
TEST_F(PhotoAutoSaverTest, ALongRecordIsReadOffTheMainThreadAndEachPhotoLeftQueuedOnce)
{
    const std::filesystem::path pending = home() / "PendingAutoSave.log";
    const auto given = storePhoto(1);
    const auto left = storePhoto(2);
    const auto last = storePhoto(3);
    storePhoto(4);   // never queued, by no run with auto-save on
    std::string log;
    for (int i = 0; i < 12000; ++i)
        log += "+ " + given->photoFullPath().string() + "\n- " + given->photoFullPath().string() + "\n+ "
            + left->photoFullPath().string() + "\nsomething else " + std::to_string(i) + "\n";
    log += "run x1\nrun 99999999999\nrun \n+ " + last->photoFullPath().string() + "\n";
    ASSERT_TRUE(files::writeAtomically(pending, plist::Data(log.begin(), log.end())));

    LogCapture lines;
    PhotoAutoSaver next({[this](size_t count) { shownCount = count; }, [this] { hidden = true; }, {}}, pending);
    std::optional<size_t> resumed;
    next.resumeUnfinishedInBackground(store->allPhotos(), [&](size_t count) { resumed = count; });
    EXPECT_FALSE(resumed);
    EXPECT_EQ(next.queuedCount(), 0u);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return resumed.has_value(); }));
    EXPECT_EQ(*resumed, 2u);
    const std::vector<std::string> told = lines.lines();
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const std::string& line) { return line.find("does not know") != std::string::npos; }),
              1);
    EXPECT_TRUE(lines.containsPart("12003 lines it does not know"));
    next.start();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
    EXPECT_EQ(savedCaptureTimes(), (std::vector<double>{2, 3}));
}

// What the last process left is what the resume reads, however soon this process writes: records written before the
// read came are kept for after it, and the file then holds both.
TEST_F(PhotoAutoSaverTest, RecordsWrittenBeforeTheResumeReadsAreNotTakenForTheLastProcesss)
{
    const std::filesystem::path file = home() / "PendingAutoSave.log";
    const std::string before = "run 3\n+ /photos/0004/0001/p.im\n";
    ASSERT_TRUE(files::writeAtomically(file, plist::Data(before.begin(), before.end())));
    PendingAutoSave pending(file);
    pending.expectRead();
    pending.runStarted(9);
    pending.queued("/photos/0010/0001/p.im");
    const PendingAutoSave::Left left = pending.read();
    EXPECT_EQ(left.runAfterGroup, 3);
    EXPECT_EQ(left.queued, (std::vector<std::filesystem::path>{"/photos/0004/0001/p.im"}));
    const PendingAutoSave::Left both = pending.read();
    EXPECT_EQ(both.runAfterGroup, 9);
    EXPECT_EQ(both.queued.size(), 2u);
}

// A process killed in the middle of a record leaves a line cut short, which is none: the next start's records go after
// the last whole line, so that neither is the first of them read as part of the cut one nor the cut one completed into
// another record ("run 12" of "run 123" would save another run's photos).
TEST_F(PhotoAutoSaverTest, RecordsAfterALineCutShortReadBackAndTheCutLineIsNone)
{
    const std::filesystem::path file = home() / "PendingAutoSave.log";
    for (const std::string& cut : {std::string("run 12"), std::string("+ /photos/0004/0002/p."), std::string("-")}) {
        SCOPED_TRACE(cut);
        const std::string before = "run 3\n+ /photos/0004/0001/p.im\n" + cut;
        ASSERT_TRUE(files::writeAtomically(file, plist::Data(before.begin(), before.end())));
        PendingAutoSave pending(file);
        pending.queued("/photos/0004/0003/p.im");
        const PendingAutoSave::Left left = pending.read();
        EXPECT_EQ(left.runAfterGroup, 3);
        EXPECT_EQ(left.queued,
                  (std::vector<std::filesystem::path>{"/photos/0004/0001/p.im", "/photos/0004/0003/p.im"}));
    }
}

// The record is the auto-save's own file: a link in its place is neither read nor written through, and a file with
// another name (someone's file linked in, a snapshot's) is not written to. Either is set aside, told once, and the
// records go on in a file of the auto-save's own; the person's file is never changed.
TEST_F(PhotoAutoSaverTest, TheRecordIsNeverReadNorWrittenThroughALinkOrAnotherName)
{
    const std::filesystem::path file = home() / "PendingAutoSave.log", someones = home() / "outside" / "notes.txt";
    const std::string notes = "run 3\n+ /photos/0004/0001/p.im\n";
    std::filesystem::create_directories(someones.parent_path());
    ASSERT_TRUE(files::writeAtomically(someones, plist::Data(notes.begin(), notes.end())));
    for (const bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "a second name" : "a link");
        std::filesystem::remove(file);
        hardLink ? std::filesystem::create_hard_link(someones, file) : std::filesystem::create_symlink(someones, file);
        LogCapture log;
        PendingAutoSave pending(file);
        if (!hardLink) {
            EXPECT_FALSE(pending.read().runAfterGroup);
        }
        pending.queued("/photos/0004/0003/p.im");
        pending.queued("/photos/0004/0004/p.im");
        EXPECT_EQ(files::readFile(someones, 1024).value(), plist::Data(notes.begin(), notes.end()));
        EXPECT_EQ(log.linesHolding(file.string() + " was a "), 1u) << testing::PrintToString(log.lines());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file.string() + ".set-aside")));
        EXPECT_FALSE(log.containsPart("cannot be kept"));
        EXPECT_EQ(pending.read().queued,
                  (std::vector<std::filesystem::path>{"/photos/0004/0003/p.im", "/photos/0004/0004/p.im"}));
        std::filesystem::remove(file.string() + ".set-aside");
    }
}

// A RAW photo is saved as its DNG with the metadata every saved photo carries, the date-stamp setting or not, also
// when it lost its second name "raw.dng": a photo is RAW by what its file is (before, one without that name was
// taken for a plain photo whose pixels cannot be read, and never saved).
TEST_F(PhotoAutoSaverTest, ARawPhotoIsSavedAsItsDngWithTheCaptureTimeMakerAndModel)
{
    const double time = 1709644029.25;
    // The camera's own time, seconds before the photo was stored, with its sub-seconds.
    const plist::Data dng = testdng::writeDng(
        900,
        plist::Dict{{IP::ExifDateTimeOriginal, DateFormatter("yyyy:MM:dd HH:mm:ss").stringFromDate(time - 13)},
                    {IP::ExifSubsecTimeOriginal, "613"}});
    UserDefaults::standardUserDefaults().setBool(true, keys::timestamps);
    for (const bool secondName : {true, false}) {
        SCOPED_TRACE(secondName ? "with its second name" : "without its second name");
        ASSERT_TRUE(store->removeAll());
        std::filesystem::remove_all(paths::photoLibrary());
        alerts.clear();
        hidden = false;
        const std::shared_ptr<PhotoItem> stored =
            store->addPhoto(dng, capturemetadata::metadata(time, std::nullopt), dng).value();
        if (!secondName) {
            ASSERT_TRUE(std::filesystem::remove(stored->rawPhotoPath()));
        }
        saver->enqueue(stored);
        saveAll();
        EXPECT_TRUE(alerts.empty());
        const std::vector<photos::Asset> assets = library().fetchAssets();
        ASSERT_EQ(assets.size(), 1u);
        EXPECT_EQ(assets[0].resources[0].originalFilename, "IMG_0001.DNG");
        const std::string text = exiftool(assets[0].resources[0].fileURL);
        const std::string date = DateFormatter("yyyy:MM:dd HH:mm:ss").stringFromDate(time);
        EXPECT_NE(text.find("Make                            : Tessaro"), std::string::npos) << text;
        EXPECT_NE(text.find("Model                           : Zentrix"), std::string::npos) << text;
        EXPECT_NE(text.find("DateTimeOriginal                : " + date), std::string::npos) << text;
        EXPECT_NE(text.find("SubSecDateTimeOriginal          : " + date + ".250"), std::string::npos) << text;
        EXPECT_NE(text.find("DNGVersion                      : 1 4 0 0"), std::string::npos) << text;
        const Result<Image> preview =
            av::dng::readPreview(files::readFile(assets[0].resources[0].fileURL, kTestFileBytes).value());
        ASSERT_TRUE(preview) << "the DNG stays whole";
        EXPECT_EQ(preview->pixelWidth(), 8);
        EXPECT_EQ(
            std::system(
                ("raw-identify '" + assets[0].resources[0].fileURL.string() + "' | grep -q ' image\\.$'").c_str()),
            0)
            << "libraw does not read the saved DNG";
        // The save changed none of the store's names of the DNG, which stay one file.
        EXPECT_EQ(files::readFile(stored->photoFullPath(), kTestFileBytes).value(), dng);
        if (secondName) {
            EXPECT_EQ(files::readFile(stored->rawPhotoPath(), kTestFileBytes).value(), dng);
            EXPECT_EQ(std::filesystem::hard_link_count(stored->rawPhotoPath()), 2u);
        }
    }
}

// The auto-save's copy of a 12 and a 48 MP RAW photo, its metadata rewritten, keeps the preview LibRaw's own tool
// extracts, as LibRaw-based viewers show it.
TEST_F(PhotoAutoSaverTest, TheSavedCopyOfARawPhotoKeepsThePreviewLibrawExtracts)
{
    for (const auto& [width, height] : {std::pair{4032, 3024}, std::pair{8064, 6048}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ASSERT_TRUE(store->removeAll());
        std::filesystem::remove_all(paths::photoLibrary());
        hidden = false;
        {
            const plist::Data dng = testrawphotos::dng(width, height, 6, true);
            saver->enqueue(store->addPhoto(dng, capturemetadata::metadata(1709644029.25, std::nullopt), dng).value());
        }
        saveAll();
        const std::vector<photos::Asset> assets = library().fetchAssets();
        ASSERT_EQ(assets.size(), 1u);
        EXPECT_EQ(testrawphotos::previewExtractionFault(assets[0].resources[0].fileURL, home()), "");
    }
}

// A RAW photo goes on as its DNG: one whose directories read but whose samples do not fit its file is told as
// unreadable and kept, never put into the library; the whole one beside it is saved.
TEST_F(PhotoAutoSaverTest, ARawPhotoWhoseSamplesDoNotFitItsFileIsToldAndKept)
{
    for (const testrawphotos::SampleDamage damage : testrawphotos::kSampleDamages) {
        const plist::Data dng = testrawphotos::damaged(testdng::writeDng(), damage);
        saver->enqueue(store->addPhoto(dng, capturemetadata::metadata(1709644029, std::nullopt), dng).value());
    }
    const plist::Data whole = testdng::writeDng();
    saver->enqueue(store->addPhoto(whole, capturemetadata::metadata(1709644030, std::nullopt), whole).value());
    saveAll();
    EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
    ASSERT_EQ(library().fetchAssets().size(), 1u);
    EXPECT_EQ(savedCaptureTimes(), std::vector<double>{1709644030});
    EXPECT_EQ(store->allPhotos().size(), 4u);
}

// A RAW photo that ends or holds the raw reader (LibRaw crashing on a directory only it follows, a reader made to crash
// or hang) is told as unreadable and kept; the photos after it are saved, and the hang is cut short at the reader's
// time limit. The limit holds for every photo of the save: short as it is here, it still leaves a whole photo's reader
// time to answer under the thread sanitizer on a loaded machine.
TEST_F(PhotoAutoSaverTest, ARawPhotoWhoseReaderCrashesOrHangsIsToldAndKeptAndTheRestSaved)
{
    rawreaderprocess::setTestFaults(true);
    rawreaderprocess::setTimeLimitForTests(15);
    const plist::Data unreadable[] = {testrawphotos::withPrivateDirectoryOf36Colours(testdng::writeDng()),
                                      testrawphotos::withReaderFault(testdng::writeDng(), "crash"),
                                      testrawphotos::withReaderFault(testdng::writeDng(), "hang")};
    double time = 1709644029;
    for (const plist::Data& dng : unreadable) {
        saver->enqueue(store->addPhoto(dng, capturemetadata::metadata(time, std::nullopt), dng).value());
        const plist::Data whole = testdng::writeDng();
        saver->enqueue(store->addPhoto(whole, capturemetadata::metadata(time + 1, std::nullopt), whole).value());
        time += 2;
    }
    saveAll();
    rawreaderprocess::setTestFaults(false);
    rawreaderprocess::setTimeLimitForTests(0);
    EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
    EXPECT_EQ(savedCaptureTimes(), (std::vector<double>{1709644030, 1709644032, 1709644034}));
    EXPECT_EQ(store->allPhotos().size(), 6u);
}

TEST_F(PhotoAutoSaverTest, WithoutPermissionNothingIsSavedAndTheUserIsTold)
{
    for (auto status : {photos::AuthorizationStatus::Denied, photos::AuthorizationStatus::Restricted}) {
        SCOPED_TRACE(int(status));
        alerts.clear();
        library().setAuthorizationStatus(status);
        saver->enqueue(storePhoto(1));
        saver->start();
        EXPECT_EQ(alerts, std::vector<std::string>{"Photo Library Permission"});
        EXPECT_EQ(shownCount, 0u);
        EXPECT_EQ(saver->queuedCount(), 0u);
        EXPECT_TRUE(library().fetchAssets().empty());
    }
}

TEST_F(PhotoAutoSaverTest, TimestampsDecideWhetherTheSavedPixelsAreStamped)
{
    const auto item = storePhoto(1700000000);
    const PixelBytes stored = Image::decode(*item->photoFullData()).value().bitmap().value()->pixels;
    for (bool stamped : {false, true}) {
        SCOPED_TRACE(stamped);
        UserDefaults::standardUserDefaults().setBool(stamped, keys::timestamps);
        hidden = false;
        saver->enqueue(item);
        saveAll();
        const std::vector<photos::Asset> assets = library().fetchAssets();
        ASSERT_FALSE(assets.empty());
        const plist::Data saved = files::readFile(assets.back().resources[0].fileURL, kTestFileBytes).valueOr({});
        const PixelBytes pixels = Image::decode(saved).value().bitmap().value()->pixels;
        EXPECT_EQ(pixels == stored, !stamped);
    }
}

TEST_F(PhotoAutoSaverTest, OrientationIsKeptAndAStampedCopyIsUpright)
{
    const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
    const plist::Data turned = camerarollmetadata::dataForSaving(jpeg, {}, 6).value();
    const auto item = store->addPhoto(turned, capturemetadata::metadata(1700000000, std::nullopt)).value();
    struct Case {
        bool stamped;
        int orientation;
        int pixelWidth, pixelHeight;
    };
    for (const Case& c : {Case{false, 6, 64, 48}, Case{true, 1, 48, 64}}) {
        SCOPED_TRACE(c.stamped);
        const plist::Data saved = PhotoAutoSaver::dataForSaving(*item, c.stamped).value();
        const plist::Dict properties = copyImageProperties(saved).value();
        EXPECT_EQ(exifproperties::orientationIn(properties), c.orientation);
        EXPECT_EQ(properties.at(IP::PixelWidth).numberOr(0), c.pixelWidth);
        EXPECT_EQ(properties.at(IP::PixelHeight).numberOr(0), c.pixelHeight);
        EXPECT_EQ(Image::decode(saved).value().size(), (Size{48, 64}));   // shown upright either way
    }
}

TEST_F(PhotoAutoSaverTest, GPSKeepsEachHemisphere)
{
    struct Case {
        const char* place;
        double latitude, longitude;
        const char* latitudeRef;
        const char* longitudeRef;
    };
    const Case cases[] = {
        {"New York", 40.7, -74.0, "N", "W"},
        {"Sydney", -33.9, 151.2, "S", "E"},
        {"Santiago", -33.4, -70.6, "S", "W"},
        {"Tokyo", 35.7, 139.7, "N", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        services::Location location;
        location.coordinate = {c.latitude, c.longitude};
        location.timestamp = 1700000000;
        const auto item = storePhoto(1700000000, location);
        const plist::Dict properties = copyImageProperties(PhotoAutoSaver::dataForSaving(*item, false).value()).value();
        const plist::Dict& gps = dictAt(properties, IP::GPSDictionary);
        EXPECT_EQ(stringAt(gps, IP::GPSLatitudeRef), c.latitudeRef);
        EXPECT_EQ(stringAt(gps, IP::GPSLongitudeRef), c.longitudeRef);
        EXPECT_NEAR(gps.at(IP::GPSLatitude).numberOr(0), std::abs(c.latitude), 1e-4);
        EXPECT_NEAR(gps.at(IP::GPSLongitude).numberOr(0), std::abs(c.longitude), 1e-4);
    }
}

TEST_F(PhotoAutoSaverTest, TimestampsSaveTheStampedImage)
{
    const auto item = storePhoto(1700000000);
    const plist::Data plain = PhotoAutoSaver::dataForSaving(*item, false).value();
    const plist::Data stamped = PhotoAutoSaver::dataForSaving(*item, true).value();
    const Image plainImage = Image::decode(plain).value();
    const Image stampedImage = Image::decode(stamped).value();
    EXPECT_EQ(stampedImage.size().width, plainImage.size().width);
    EXPECT_NE(plain, stamped);
    const plist::Dict properties = copyImageProperties(stamped).value();
    EXPECT_EQ(stringAt(dictAt(properties, IP::TIFFDictionary), "Make"), "Tessaro");
}
}

}
