/*
 * Tests the path that copies photos from the app's PhotoManager store into the system photo
 * library. PhotoAutoSaver takes items through enqueue(), and start() writes them in order. It
 * reports through a Panel of three callbacks: shown with a count, hidden when done, and an alert
 * with a title. The fixture provides a temporary home, reset user defaults, an authorized library
 * and a fresh store, and the callbacks record into fields that tests wait on with the main run
 * loop. Further tests check the written metadata, the stamped image, the permission path, and
 * resuming an interrupted save from a pending plist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImagePropertyKeys.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Capture/CaptureMetadata.h"
#include "src/Classes/Capture/PhotoAutoSaver.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestImages.h"

namespace photoautosavertests {

namespace {

namespace IP = ImageProperty;

// Returns the nested dictionary, or a static empty one when the key is absent or holds no
// dictionary. Chained lookups therefore never fail; they just find empty strings.
const plist::Dict& dictAt(const plist::Dict& dict, const char* key)
{
    static const plist::Dict none;
    const auto found = dict.find(key);
    return found != dict.end() && found->second.dictPtr() ? *found->second.dictPtr() : none;
}

// A missing key and a non-string value both come back as an empty string, which the test then sees
// as a mismatch.
std::string stringAt(const plist::Dict& dict, const char* key)
{
    const auto found = dict.find(key);
    return found == dict.end() ? std::string() : found->second.stringOr("");
}

class PhotoAutoSaverTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Defaults are reset so a timestamps setting left by one test cannot stamp photos in
        // another.
        UserDefaults::resetStandardUserDefaults();
        // Authorized by default; the permission test overrides this per case.
        library().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
        store = std::make_unique<PhotoManager>(home() / "photos");
        // Callbacks in order: shown with the number queued, hidden when saving ends, and an alert
        // with a title and message.
        saver = std::make_unique<PhotoAutoSaver>(PhotoAutoSaver::Panel{
            [this](size_t count) { shownCount = count; },
            [this] { hidden = true; },
            [this](const std::string& title, const std::string&) { alerts.push_back(title); },
        });
    }
    void TearDown() override
    {
        // The saver is released before the temporary home it works in is torn down.
        saver.reset();
        TempHome::TearDown();
    }
    static photos::PhotoLibrary& library() { return photos::PhotoLibrary::sharedPhotoLibrary(); }

    std::shared_ptr<PhotoItem> storePhoto(double time, std::optional<services::Location> location = std::nullopt)
    {
        // A 64×48 test bitmap, encoded at quality 0.9, is stored with capture metadata for the
        // given time and optional location.
        const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
        return store->addPhoto(jpeg, capturemetadata::metadata(time, location)).value();
    }
    void saveAll()
    {
        saver->start();
        // Waits for the panel to hide or for an alert, whichever comes first, so both success and
        // failure end the wait.
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([this] { return hidden || !alerts.empty(); }));
    }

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
    // Latitude and longitude are written as magnitudes, with the sign moved into the N/S and E/W
    // references. An altitude of -5 becomes 5 with AltitudeRef 1.
    EXPECT_DOUBLE_EQ(gps.at(IP::GPSLatitude).numberOr(0), 33.9);
    EXPECT_EQ(stringAt(gps, IP::GPSLatitudeRef), "S");
    EXPECT_EQ(stringAt(gps, IP::GPSLongitudeRef), "W");
    EXPECT_DOUBLE_EQ(gps.at(IP::GPSAltitude).numberOr(0), 5);
    EXPECT_EQ(gps.at(IP::GPSAltitudeRef).numberOr(0), 1);
    // "YYYY" would give the week-based 2024 here.
    EXPECT_EQ(stringAt(gps, IP::GPSDateStamp), "2023:12:31");
    EXPECT_EQ(stringAt(gps, IP::GPSTimeStamp), "23:59:59.25");

    // Without a location the metadata has no gps entry at all.
    EXPECT_EQ(capturemetadata::metadata(12, std::nullopt).count("gps"), 0u);
}

TEST_F(PhotoAutoSaverTest, SavesInStoreOrderWithCaptureTimeMakerModelAndGPS)
{
    services::Location location;
    location.coordinate = {-33.9, 151.2};
    location.altitude = -5;
    location.timestamp = 1700000000;
    // The first time has a fraction, so the test can check that the qxZT-Time entry keeps it.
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
        // Library assets come back in store order, named IMG_0001.JPG through IMG_0003.JPG.
        EXPECT_EQ(assets[i].resources[0].originalFilename, "IMG_000" + std::to_string(i + 1) + ".JPG");
        const plist::Dict properties =
            copyImageProperties(files::readFile(assets[i].resources[0].fileURL).valueOr({})).value();
        const plist::Dict& exif = dictAt(properties, IP::ExifDictionary);
        const plist::Dict& tiff = dictAt(properties, IP::TIFFDictionary);
        const plist::Dict& gps = dictAt(properties, IP::GPSDictionary);
        // The expected date strings come from the same pattern with the formatter's default zone,
        // matching how the saver wrote them.
        const DateFormatter local("yyyy:MM:dd HH:mm:ss");
        EXPECT_EQ(stringAt(exif, "DateTimeOriginal"), local.stringFromDate(times[i]));
        EXPECT_EQ(stringAt(tiff, "DateTime"), local.stringFromDate(times[i]));
        EXPECT_EQ(stringAt(tiff, "Make"), "Tessaro");
        EXPECT_EQ(stringAt(tiff, "Model"), "Zentrix");
        EXPECT_EQ(stringAt(gps, IP::GPSLatitudeRef), "S");
        // GPS values are read back from the image file, so they are compared within 1e-4 rather
        // than exactly.
        EXPECT_NEAR(gps.at(IP::GPSLatitude).numberOr(0), 33.9, 1e-4);
        EXPECT_EQ(gps.at(IP::GPSAltitudeRef).numberOr(0), 1);
        EXPECT_EQ(properties.at(IP::PixelWidth).numberOr(0), 64);
    }
    const plist::Dict first = copyImageProperties(files::readFile(assets[0].resources[0].fileURL).valueOr({})).value();
    // Only the raw time keeps its fraction; the EXIF date strings stop at whole seconds.
    EXPECT_EQ(stringAt(dictAt(first, IP::ExifDictionary), "qxZT-Time"), "1700000000.125");
}

TEST_F(PhotoAutoSaverTest, MissingPhotoSkippedAndFailedSavesToldWithPhotosKept)
{
    const auto missing = storePhoto(1);
    // The first item's file is deleted, so the saver has to skip it.
    std::filesystem::remove(missing->photoFullPath());
    saver->enqueue(missing);
    saver->enqueue(storePhoto(2));
    saver->enqueue(storePhoto(3));
    int writes = 0;
    // The write check fails the second library write. With the missing photo skipped, that is the
    // third stored photo, which leaves one asset in the library.
    library().setWriteCheckForTesting([&](const std::filesystem::path&) -> Result<void> {
        if (++writes == 2)
            return makeError("disk full");
        return {};
    });
    saveAll();
    // The hook is cleared at once so it cannot reach later tests.
    library().setWriteCheckForTesting({});
    // saveAll may have stopped on hidden, so this waits for the failure alert itself.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([this] { return !alerts.empty(); }));
    EXPECT_EQ(alerts, std::vector<std::string>{"Saving Failed"});
    EXPECT_EQ(library().fetchAssets().size(), 1u);
    // Skips and failures never delete photos from the store.
    EXPECT_EQ(store->allPhotos().size(), 3u);
}

TEST_F(PhotoAutoSaverTest, ASaveCutShortByTheEndOfTheProcessGoesOnAtTheNextStart)
{
    const std::filesystem::path pending = home() / "Pending.plist";
    const double times[] = {1700000000, 1700000001, 1700000002, 1700000003};
    // No alert callback here; only shown and hidden are recorded.
    PhotoAutoSaver::Panel panel{[this](size_t count) { shownCount = count; }, [this] { hidden = true; }, {}};
    {
        // A saver given a pending-file path keeps its queue there, so a later saver can take it
        // up.
        PhotoAutoSaver ending(panel, pending);
        for (double time : times)
            ending.enqueue(storePhoto(time));
        ending.start();
    }   // the process ends with the first photo on its way to the library
    ASSERT_TRUE(std::filesystem::exists(pending));
    // This only lets the run loop turn for 0.2 s; the condition never holds.
    dispatch::RunLoop::main().runUntil([] { return false; }, 0.2);

    store->reloadData();
    PhotoAutoSaver next(panel, pending);
    // All four photos come back from the pending file, including the one that was on its way.
    EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), 4u);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return hidden; }));
    // A set is used, so the photo that was in flight may reach the library twice without failing
    // the check.
    std::set<double> saved;
    for (const photos::Asset& asset : library().fetchAssets()) {
        const plist::Dict properties =
            copyImageProperties(files::readFile(asset.resources[0].fileURL).valueOr({})).value();
        saved.insert(std::stod(stringAt(dictAt(properties, IP::ExifDictionary), "qxZT-Time")));
    }
    EXPECT_EQ(saved, (std::set<double>(std::begin(times), std::end(times))));
    // Finishing removes the pending file, so a second resume finds nothing.
    EXPECT_FALSE(std::filesystem::exists(pending));
    EXPECT_EQ(next.resumeUnfinished(store->allPhotos()), 0u);
}

TEST_F(PhotoAutoSaverTest, WithoutPermissionNothingIsSavedAndTheUserIsTold)
{
    for (auto status : {photos::AuthorizationStatus::Denied, photos::AuthorizationStatus::Restricted}) {
        SCOPED_TRACE(int(status));
        alerts.clear();
        library().setAuthorizationStatus(status);
        saver->enqueue(storePhoto(1));
        saver->start();
        // The permission alert comes straight from start(), before any run loop turn. The queue is
        // emptied and the panel is never shown.
        EXPECT_EQ(alerts, std::vector<std::string>{"Photo Library Permission"});
        EXPECT_EQ(shownCount, 0u);
        EXPECT_EQ(saver->queuedCount(), 0u);
        EXPECT_TRUE(library().fetchAssets().empty());
    }
}

TEST_F(PhotoAutoSaverTest, TimestampsDecideWhetherTheSavedPixelsAreStamped)
{
    const auto item = storePhoto(1700000000);
    // The stored photo's decoded pixels are the reference: an unstamped save matches them, a
    // stamped one differs.
    const PixelBytes stored = Image::decode(*item->photoFullData()).value().bitmap().value()->pixels;
    for (bool stamped : {false, true}) {
        SCOPED_TRACE(stamped);
        UserDefaults::standardUserDefaults().setBool(stamped, keys::timestamps);
        // hidden is reset each pass so saveAll waits for this pass's save.
        hidden = false;
        saver->enqueue(item);
        saveAll();
        const std::vector<photos::Asset> assets = library().fetchAssets();
        ASSERT_FALSE(assets.empty());
        // Each pass adds one asset, and back() is taken as the one just saved.
        const plist::Data saved = files::readFile(assets.back().resources[0].fileURL).valueOr({});
        const PixelBytes pixels = Image::decode(saved).value().bitmap().value()->pixels;
        EXPECT_EQ(pixels == stored, !stamped);
    }
}

TEST_F(PhotoAutoSaverTest, OrientationIsKeptAndAStampedCopyIsUpright)
{
    const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
    // EXIF orientation 6 is applied to the 64×48 JPEG, whose stored pixels then need a quarter
    // turn to show as 48×64.
    const plist::Data turned = camerarollmetadata::dataForSaving(jpeg, {}, 6).value();
    const auto item = store->addPhoto(turned, capturemetadata::metadata(1700000000, std::nullopt)).value();
    struct Case {
        bool stamped;
        int orientation;
        int pixelWidth, pixelHeight;
    };
    // Unstamped, the stored pixels and tag 6 are kept. Stamped, the pixels themselves are turned
    // to 48×64 and tagged 1.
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
    // One place per quadrant, so every sign combination of latitude and longitude is covered.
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
    // Stamping keeps the width and the maker tag but changes the bytes.
    EXPECT_EQ(stampedImage.size().width, plainImage.size().width);
    EXPECT_NE(plain, stamped);
    const plist::Dict properties = copyImageProperties(stamped).value();
    EXPECT_EQ(stringAt(dictAt(properties, IP::TIFFDictionary), "Make"), "Tessaro");
}

}

}
