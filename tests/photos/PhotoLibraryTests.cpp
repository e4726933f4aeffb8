/*
 * Exercises the shared photo library from the fixture's fresh home, where the library is an empty,
 * authorised folder with no injected faults. Each test makes changes through performChanges or
 * performChangesAndWait, whose block builds creation requests. It then checks the outcome through
 * fetchAssets, the folder's file names, the index or the error code returned. Write checks
 * installed with setWriteCheckForTesting run before the library writes a destination, so a test
 * can slip a file in first or make that write fail. Because the library persists across a test's
 * loop iterations, expected counts and numbers build on the cases before.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/LibraryIndex.h"
#include "platform/photos/PhotosError.h"
#include "tests/photos/PhotoLibraryFixture.h"
#include "tests/photos/PhotoSamples.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace photolibrarytests {

namespace fs = std::filesystem;
using namespace photos;

namespace {

// Returns a pointer into `assets`, so it is valid only while that vector lives; nullptr when no
// asset carries the identifier.
const Asset* assetWithIdentifier(const std::vector<Asset>& assets, const std::string& identifier)
{
    for (const auto& asset : assets)
        if (asset.localIdentifier == identifier)
            return &asset;
    return nullptr;
}

// Names come out in resource order, so a live photo compares as photo first, then paired video,
// the order the request added them.
std::vector<std::string> resourceNames(const Asset& asset)
{
    std::vector<std::string> names;
    for (const auto& resource : asset.resources)
        names.push_back(resource.originalFilename);
    return names;
}

// Seconds since the Unix epoch as a double, the scale the creation-date checks below compare
// against.
double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

}

using PhotoLibrary_ = PhotoLibraryFixture;

// Each file takes the next IMG_ number in change order, with an extension from its bytes (the DNG
// file becomes .DNG, the "isom" movie .MP4). A paired video shares its photo's number, so the live
// photo is IMG_0001.JPG plus IMG_0001.MOV and the next asset starts at IMG_0002.
TEST_F(PhotoLibrary_, EachKindOfAssetIsNamedAsACameraNamesIt)
{
    // These sources sit outside the library folder; the check at the end shows they stay in place
    // after the save.
    fs::path liveMovie = home() / "Documents/photos/0001/0001/live.mov";
    fs::path raw = home() / "Documents/photos/0001/0002/raw.dng";
    fs::path exported = home() / "Library/movie.mp4";
    writeFile(liveMovie, photosamples::movie());
    writeFile(raw, photosamples::dng());
    writeFile(exported, photosamples::movie("isom"));
    plist::Data jpeg = photosamples::jpeg();
    plist::Data heic = photosamples::picture(ImageFormat::Heic);
    // An 8 x 6 bitmap turned Right: the saved JPEG is expected to keep the orientation as a tag
    // and stay 8 wide, rather than turning its pixels to 6 wide.
    Image turned(testimages::coordinateBitmap(8, 6), ImageOrientation::Right);

    struct Case {
        const char* what;
        std::function<std::shared_ptr<AssetChangeRequest>()> request;
        std::vector<std::string> names;
        std::vector<plist::Data> contents;   // of each file; empty for the encoded image
        MediaType mediaType = MediaType::Image;
    };
    // All cases share one library and run in this order, so the expected numbers 0001 to 0005
    // depend on it; moving or adding a case shifts every later name.
    const Case cases[] = {
        {"live photo: its data and the movie beside it",
         [&] {
             auto request = AssetCreationRequest::creationRequestForAsset();
             request->addResourceWithType(ResourceType::Photo, jpeg);
             request->addResourceWithType(ResourceType::PairedVideo, liveMovie);
             return request;
         },
         {"IMG_0001.JPG", "IMG_0001.MOV"},
         {jpeg, photosamples::movie()}},
        {"RAW from the store's file",
         [&] {
             auto request = AssetCreationRequest::creationRequestForAsset();
             request->addResourceWithType(ResourceType::Photo, raw);
             return request;
         },
         {"IMG_0002.DNG"},
         {photosamples::dng()}},
        {"portrait HEIC data",
         [&] {
             auto request = AssetCreationRequest::creationRequestForAsset();
             request->addResourceWithType(ResourceType::Photo, heic);
             return request;
         },
         {"IMG_0003.HEIC"},
         {heic}},
        {"an exported movie",
         [&] {
             auto request = AssetCreationRequest::creationRequestForAsset();
             request->addResourceWithType(ResourceType::Video, exported);
             return request;
         },
         {"IMG_0004.MP4"},
         {photosamples::movie("isom")},
         MediaType::Video},
        {"an image",
         [&] { return AssetChangeRequest::creationRequestForAssetFromImage(turned); },
         {"IMG_0005.JPG"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string identifier;
        // One change per case; the identifier comes from the placeholder inside the block and is
        // then looked up in the listing.
        ASSERT_TRUE(library().performChangesAndWait(
            [&] { identifier = c.request()->placeholderForCreatedAsset().localIdentifier; }));
        auto assets = library().fetchAssets();
        const Asset* asset = assetWithIdentifier(assets, identifier);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->mediaType, c.mediaType);
        EXPECT_EQ(resourceNames(*asset), c.names);
        // Bounded by both sizes, so an asset with too few resources fails on the names above
        // instead of reading past the end. The encoded image's case has no contents and skips this
        // loop.
        for (size_t i = 0; i < c.contents.size() && i < asset->resources.size(); ++i)
            EXPECT_EQ(contentsOf(asset->resources[i].fileURL), c.contents[i]);
    }

    // The encoded image's bytes are not fixed, so the saved file is decoded and its properties
    // checked instead.
    auto saved = Image::withContentsOfFile(folder() / "IMG_0005.JPG");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->orientation(), ImageOrientation::Right);
    EXPECT_EQ(saved->pixelWidth(), 8);
    EXPECT_EQ(library().fetchAssets().size(), 5u);
    EXPECT_TRUE(fs::exists(liveMovie)) << "a resource file is copied, not moved";
    // Without hidden files, only the five assets' six files are left in the folder.
    EXPECT_EQ(fileNames(),
              (std::vector<std::string>{"IMG_0001.JPG", "IMG_0001.MOV", "IMG_0002.DNG", "IMG_0003.HEIC", "IMG_0004.MP4",
                                        "IMG_0005.JPG"}));
}

// The next number is one above the highest IMG_ number present, in any case and with any
// extension, so img_0009.png makes the next 0010. Names without digits and an extension after
// IMG_, or with another prefix, are ignored; otherwise IMG_0042 would have made it 0043.
TEST_F(PhotoLibrary_, NumberingContinuesAfterTheHighestNumberAndNeverOverwrites)
{
    const plist::Data usersOwn{'m', 'i', 'n', 'e'};
    writeFile(folder() / "IMG_0007.JPG", usersOwn);
    writeFile(folder() / "img_0009.png", usersOwn);
    for (const char* notNumbered : {"IMG_0042", "IMG_99x.JPG", "IMG_.JPG", "notes.txt", "DSC_0500.JPG"})
        writeFile(folder() / notNumbered, usersOwn);
    writeFile(folder() / ".IMG_0050.JPG.tmp-a1b2c3", usersOwn);   // left by a write cut short

    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / "IMG_0010.JPG"));
    // The leftover temporary is cleared by the save, and its 0050 does not count.
    EXPECT_FALSE(fs::exists(folder() / ".IMG_0050.JPG.tmp-a1b2c3"));

    // Something that ignores the library's lock takes the next name just before the library writes it.
    library().setWriteCheckForTesting([&](const fs::path& destination) -> Result<void> {
        // The check runs after the name is chosen and before the write. Putting a file at
        // IMG_0011.JPG here forces the library to move on to 0012 and leave the user's bytes
        // untouched.
        if (destination.filename() == "IMG_0011.JPG")
            writeFile(destination, usersOwn);
        return {};
    });
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    // Cleared so the later saves write unhindered.
    library().setWriteCheckForTesting({});
    EXPECT_EQ(contentsOf(folder() / "IMG_0011.JPG"), usersOwn);
    EXPECT_EQ(contentsOf(folder() / "IMG_0012.JPG"), photosamples::jpeg());
    EXPECT_EQ(contentsOf(folder() / "IMG_0007.JPG"), usersOwn);

    // A number the index holds stays taken after its file is deleted.
    fs::remove(folder() / "IMG_0012.JPG");
    // IMG_0012's file is gone, but the index still holds its number, so the save takes 0013 rather
    // than reusing 0012.
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / "IMG_0013.JPG"));

    // A file put in by hand is seen by the next writer, however soon after the last save.
    writeFile(folder() / "IMG_9999.JPG", usersOwn);
    // 9999 plus one widens to five digits. The hand-placed file is seen even right after a save,
    // so the highest number is not cached from the previous one.
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_TRUE(fs::exists(folder() / "IMG_10000.JPG"));
}

// The library is a folder a person may tidy: an asset whose file was taken out of it is no longer in the library,
// and a live photo whose movie was taken out is a still. Their numbers stay taken.
TEST_F(PhotoLibrary_, AnAssetWhoseFileWasTakenOutIsNoLongerListed)
{
    // Three assets: IMG_0001, IMG_0002 and the live photo IMG_0003.JPG with IMG_0003.MOV. Removing
    // 0002's file drops that asset; removing 0003's movie leaves a still with one resource.
    const fs::path movie = home() / "live.mov";
    writeFile(movie, photosamples::movie());
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    ASSERT_TRUE(library().performChangesAndWait([&] {
        auto live = AssetCreationRequest::creationRequestForAsset();
        live->addResourceWithType(ResourceType::Photo, photosamples::jpeg());
        live->addResourceWithType(ResourceType::PairedVideo, movie);
    }));
    ASSERT_TRUE(fs::remove(folder() / "IMG_0002.JPG"));
    ASSERT_TRUE(fs::remove(folder() / "IMG_0003.MOV"));

    // Checked as left and again after the start's pass, so both paths give the same listing.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a start" : "as taken out");
        if (restarted) {
            ASSERT_TRUE(library().recoverInterruptedChanges());
        }
        const std::vector<Asset> assets = library().fetchAssets();
        ASSERT_EQ(assets.size(), 2u);
        EXPECT_EQ(resourceNames(assets[0]), std::vector<std::string>{"IMG_0001.JPG"});
        EXPECT_EQ(resourceNames(assets[1]), std::vector<std::string>{"IMG_0003.JPG"});
    }
    // The save takes 0004: the numbers 0002 and the movie's 0003 stay taken though their files are
    // gone.
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0003.JPG", "IMG_0004.JPG"}));
    EXPECT_EQ(library().fetchAssets().size(), 3u);
}

TEST_F(PhotoLibrary_, AFailedChangeLeavesNoFileAndTheIndexAsItWas)
{
    ASSERT_TRUE(savePhoto(photosamples::jpeg()));
    // The index's records are kept after one save, so each failed change must leave the index
    // itself unchanged, not just the listing.
    const plist::Array indexBefore = libraryindex::read(folder()).value().records;
    fs::path movie = home() / "live.mov";
    writeFile(movie, photosamples::movie());

    struct Case {
        const char* what;
        const char* failingFile;
        int errorNumber;
        PhotosErrorCode code;
    };
    // IMG_0001 exists, so the change would number the live photo 0002 and its second asset 0003.
    // ENOSPC and EFBIG both map to WriteDiskSpace; EACCES and EIO map to WriteFailed. Failing the
    // index's own write, after the assets' files, must still remove them.
    const Case cases[] = {
        {"the live photo's movie, on a full disk", "IMG_0002.MOV", ENOSPC, WriteDiskSpace},
        {"the live photo's movie, past the largest file allowed", "IMG_0002.MOV", EFBIG, WriteDiskSpace},
        {"the second asset of the change", "IMG_0003.JPG", EACCES, WriteFailed},
        {"the index", libraryindex::kFileName, EIO, WriteFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each iteration replaces the check; it captures the current case by reference, and the
        // case outlives the change.
        library().setWriteCheckForTesting([&](const fs::path& destination) -> Result<void> {
            if (destination.filename() == c.failingFile)
                return makeError("injected failure", c.errorNumber);
            return {};
        });
        auto result = library().performChangesAndWait([&] {
            auto live = AssetCreationRequest::creationRequestForAsset();
            live->addResourceWithType(ResourceType::Photo, photosamples::jpeg());
            live->addResourceWithType(ResourceType::PairedVideo, movie);
            AssetCreationRequest::creationRequestForAsset()->addResourceWithType(ResourceType::Photo,
                                                                                 photosamples::jpeg());
        });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        // The failure's message keeps the injected error's text.
        EXPECT_NE(result.error().message.find("injected failure"), std::string::npos);
        // Only the library's own hidden files and the earlier IMG_0001.JPG remain: no temporary or
        // partial asset file is left behind.
        EXPECT_EQ(fileNames(true),
                  (std::vector<std::string>{".library-additions", ".library-sources", ".library.lock", ".library.plist",
                                            "IMG_0001.JPG"}));
        EXPECT_EQ(libraryindex::read(folder()).value().records, indexBefore);
        EXPECT_EQ(library().fetchAssets().size(), 1u);
    }
}

// Each case adds one request the library refuses after a sound asset in the same change. The whole
// change fails with WriteInvalidData, and the sound asset is not written either.
TEST_F(PhotoLibrary_, RequestsTheLibraryCannotTakeFailTheWholeChange)
{
    using Make = std::function<void()>;
    auto withResources = [](std::vector<std::pair<ResourceType, plist::Data>> resources) {
        // The resources are captured by value because the returned closures are stored in `cases`
        // and called after this call has returned.
        return [resources] {
            auto request = AssetCreationRequest::creationRequestForAsset();
            for (const auto& [type, data] : resources)
                request->addResourceWithType(type, data);
        };
    };
    const plist::Data jpeg = photosamples::jpeg();
    const plist::Data movie = photosamples::movie();
    const plist::Data text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const std::pair<const char*, Make> cases[] = {
        {"no resource", withResources({})},
        {"two photos", withResources({{ResourceType::Photo, jpeg}, {ResourceType::Photo, jpeg}})},
        {"a paired video alone", withResources({{ResourceType::PairedVideo, movie}})},
        {"a photo and a video", withResources({{ResourceType::Photo, jpeg}, {ResourceType::Video, movie}})},
        {"a photo that is text", withResources({{ResourceType::Photo, text}})},
        {"a live photo whose movie is a picture",
         withResources({{ResourceType::Photo, jpeg}, {ResourceType::PairedVideo, jpeg}})},
        {"a file that is not there",
         [&] {
             AssetCreationRequest::creationRequestForAsset()->addResourceWithType(ResourceType::Photo,
                                                                                  home() / "gone.jpg");
         }},
        {"a null image", [] { AssetChangeRequest::creationRequestForAssetFromImage(Image()); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        auto result = library().performChangesAndWait([&] {
            // Placed before the bad request, so the empty folder checked below shows that a later
            // refusal also undoes an earlier good asset.
            withResources({{ResourceType::Photo, jpeg}})();   // a sound asset in the same change
            make();
        });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, WriteInvalidData);
        EXPECT_TRUE(fileNames().empty());
    }
    // No case left an asset behind.
    EXPECT_TRUE(library().fetchAssets().empty());
}

TEST_F(PhotoLibrary_, AuthorisationDecidesWhetherChangesAreWritten)
{
    using S = AuthorizationStatus;
    struct Case {
        S status;
        S answer;
        std::optional<PhotosErrorCode> error;
        S statusAfter;
    };
    // Only NotDetermined asks, so the answer counts only there. Authorized with a Denied answer
    // still writes, Limited writes, Denied gives AccessUserDenied and Restricted gives
    // AccessGloballyDenied. An answer given when asked becomes the status after.
    const Case cases[] = {
        {S::Authorized, S::Denied, std::nullopt, S::Authorized},
        {S::Limited, S::Denied, std::nullopt, S::Limited},
        {S::Denied, S::Authorized, AccessUserDenied, S::Denied},
        {S::Restricted, S::Authorized, AccessGloballyDenied, S::Restricted},
        {S::NotDetermined, S::Authorized, std::nullopt, S::Authorized},
        {S::NotDetermined, S::Denied, AccessUserDenied, S::Denied},
    };
    // Successful saves pile up in the shared library across cases, so the expected asset count is
    // this running total.
    size_t written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.status) << ", answer " << int(c.answer));
        library().setAuthorizationStatus(c.status);
        library().setAuthorizationAnswer(c.answer);
        auto result = savePhoto(photosamples::jpeg());
        EXPECT_EQ(PhotoLibrary::authorizationStatus(), c.statusAfter);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, *c.error);
        } else {
            EXPECT_TRUE(result);
            ++written;
        }
        EXPECT_EQ(library().fetchAssets().size(), written);
    }
}

TEST_F(PhotoLibrary_, AskingForAuthorisationAnswersOnTheMainQueue)
{
    library().setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    library().setAuthorizationAnswer(AuthorizationStatus::Limited);
    std::vector<AuthorizationStatus> answers;
    auto ask = [&] {
        PhotoLibrary::requestAuthorization([&](AuthorizationStatus status) {
            EXPECT_TRUE(dispatch::isMainThread());
            answers.push_back(status);
        });
    };
    // The callback is not run during the call; it is delivered on the main queue, so the main run
    // loop must be pumped to receive it.
    ask();
    EXPECT_TRUE(answers.empty()) << "the answer comes later, from the main queue";
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], AuthorizationStatus::Limited);

    // Once decided, the user is not asked again.
    library().setAuthorizationStatus(AuthorizationStatus::Denied);
    // With the status already Denied, the stored Limited answer is not consulted; the call reports
    // Denied.
    ask();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], AuthorizationStatus::Denied);

    using S = AuthorizationStatus;
    // Names match in any letter case; an unknown name and the empty string give nullopt.
    for (auto [name, status] :
         std::initializer_list<std::pair<const char*, std::optional<S>>>{{"authorized", S::Authorized},
                                                                         {"Denied", S::Denied},
                                                                         {"notDetermined", S::NotDetermined},
                                                                         {"LIMITED", S::Limited},
                                                                         {"restricted", S::Restricted},
                                                                         {"yes", std::nullopt},
                                                                         {"", std::nullopt}})
        EXPECT_EQ(authorizationStatusNamed(name), status) << name;
}

// The auto-save's way: each completion, on the library's queue, asks for the next save.
TEST_F(PhotoLibrary_, CompletionsRunOffTheMainQueueAndMayChainTheNextChange)
{
    // Saved in this order, the first photo has the latest time, so the listing by creation date is
    // the second, third, then first.
    const std::vector<std::string> exifDates = {"2024:03:05 14:07:11", "2024:03:05 14:07:09", "2024:03:05 14:07:10"};
    std::atomic<bool> done = false;
    std::atomic<int> onMain = 0;
    // A std::function so the completion can call it again; each completion starts the next change,
    // so the three changes run strictly one after another.
    std::function<void(size_t)> saveFrom = [&](size_t index) {
        if (index == exifDates.size()) {
            done = true;
            return;
        }
        // performChanges returns at once; its completion runs later on the library's queue.
        library().performChanges(
            [&, index] {
                AssetCreationRequest::creationRequestForAsset()->addResourceWithType(
                    ResourceType::Photo, photosamples::jpeg(exifDates[index]));
            },
            [&, index](Result<void> result) {
                // Counts completions that ran on the main thread; this must stay 0.
                onMain += dispatch::isMainThread();
                EXPECT_TRUE(result);
                saveFrom(index + 1);
            });
    };
    saveFrom(0);
    // The main run loop is pumped until the last completion sets `done`, though none of them runs
    // on it.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return done.load(); }));
    EXPECT_EQ(onMain, 0);

    // Listed by creation date, which the photos' EXIF gives.
    DateFormatter exifFormat("yyyy:MM:dd HH:mm:ss", "", "en_US_POSIX");
    auto assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 3u);
    const char* expectedOrder[] = {"IMG_0002.JPG", "IMG_0003.JPG", "IMG_0001.JPG"};
    // Maps listing position to exifDates index: position 0 is the :09 photo, exifDates[1].
    const size_t dateOf[] = {1, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(assets[i].resources[0].originalFilename, expectedOrder[i]);
        EXPECT_EQ(assets[i].creationDate, exifFormat.dateFromString(exifDates[dateOf[i]]).value());
    }
}

// One change makes three assets. The first takes its date and GPS fix from EXIF. The second
// carries the same EXIF, but its date, location and source set on the request take precedence. The
// video has neither and gets the time of the save.
TEST_F(PhotoLibrary_, TheIndexRecordsWhenAndWhereEachAssetWasTaken)
{
    fs::path movie = home() / "clip.mov";
    writeFile(movie, photosamples::movie());
    std::string fromExif, fromRequest, undated;
    // Together with `after`, this brackets the save; the clip's date must fall between them, with
    // a millisecond of slack each side.
    double before = now();
    ASSERT_TRUE(library().performChangesAndWait([&] {
        auto tagged = AssetCreationRequest::creationRequestForAsset();
        tagged->addResourceWithType(ResourceType::Photo,
                                    photosamples::picture(ImageFormat::Jpeg, "2023:12:31 23:59:58", true));
        fromExif = tagged->placeholderForCreatedAsset().localIdentifier;

        auto told = AssetCreationRequest::creationRequestForAsset();
        told->addResourceWithType(ResourceType::Photo,
                                  photosamples::picture(ImageFormat::Jpeg, "2023:12:31 23:59:58", true));
        told->setCreationDate(1000.5);
        told->setLocation(Location{48.85, 2.35, std::nullopt});
        told->setSource("photo 0001/0002 as unfiltered");
        fromRequest = told->placeholderForCreatedAsset().localIdentifier;

        auto clip = AssetCreationRequest::creationRequestForAsset();
        clip->addResourceWithType(ResourceType::Video, movie);
        undated = clip->placeholderForCreatedAsset().localIdentifier;
    }));
    double after = now();

    auto assets = library().fetchAssets();
    ASSERT_EQ(assets.size(), 3u);
    const Asset* exif = assetWithIdentifier(assets, fromExif);
    const Asset* request = assetWithIdentifier(assets, fromRequest);
    const Asset* clip = assetWithIdentifier(assets, undated);
    ASSERT_TRUE(exif && request && clip);

    EXPECT_EQ(exif->creationDate,
              DateFormatter("yyyy:MM:dd HH:mm:ss", "", "en_US_POSIX").dateFromString("2023:12:31 23:59:58"));
    ASSERT_TRUE(exif->location);
    // The sample's fix is south, west and below sea level, which gives negative latitude,
    // longitude and altitude.
    EXPECT_NEAR(exif->location->latitude, -33.9, 1e-6);
    EXPECT_NEAR(exif->location->longitude, -70.6, 1e-6);
    ASSERT_TRUE(exif->location->altitude);
    EXPECT_NEAR(*exif->location->altitude, -5.0, 1e-6);

    EXPECT_EQ(request->creationDate, 1000.5);
    EXPECT_EQ(request->location, (Location{48.85, 2.35, std::nullopt}));
    EXPECT_EQ(request->source, "photo 0001/0002 as unfiltered");
    // An asset made without setSource has an empty source.
    EXPECT_EQ(exif->source, "");

    EXPECT_EQ(clip->mediaType, MediaType::Video);
    EXPECT_GE(clip->creationDate, before - 0.001);
    EXPECT_LE(clip->creationDate, after + 0.001);
    EXPECT_FALSE(clip->location);
    // The date 1000.5 is older than both others, so that asset is listed first.
    EXPECT_EQ(assets.front().localIdentifier, fromRequest) << "oldest first";
}

}
