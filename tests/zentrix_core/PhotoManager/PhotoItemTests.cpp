#include "src/Classes/PhotoManager/PhotoItem.h"

#include "platform/av/capture/DngWriter.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageFormat.h"
#include "src/Classes/PhotoManager/JpegStreamLength.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PipeInPlace.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRawPhotos.h"

#include <fstream>
#include <initializer_list>

namespace photoitemtests {

namespace fs = std::filesystem;

namespace {

plist::Data jpegOf(int width, int height, ImageOrientation orientation = ImageOrientation::Up)
{
    auto encoded = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(width, height), orientation), 0.9);
    EXPECT_TRUE(encoded.ok());
    return encoded.ok() ? *encoded : plist::Data();
}

plist::Data bytesAt(const fs::path& path)
{
    auto bytes = files::readFile(path, kTestFileBytes);
    return bytes ? *bytes : plist::Data();
}

// The size a picture is shown at, as "WxH".
std::string shownSize(const Image& image)
{
    if (image.isNull())
        return "null";
    return std::to_string(int(image.size().width)) + "x" + std::to_string(int(image.size().height));
}

std::string shownSizeOfFile(const fs::path& path)
{
    auto image = Image::withContentsOfFile(path);
    return image ? shownSize(*image) : "unreadable";
}

}

class PhotoItemTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        m_store = std::make_unique<PhotoManager>(paths::library() / "photos");
    }
    void TearDown() override
    {
        m_store.reset();
        TempHome::TearDown();
    }

    PhotoManager& store() { return *m_store; }
    PhotoManager::ItemPtr add(const plist::Data& photo)
    {
        auto item = store().addPhoto(photo, {{"time", 0.0}});
        EXPECT_TRUE(item.ok()) << item.error().message;
        return item.ok() ? *item : nullptr;
    }

private:
    std::unique_ptr<PhotoManager> m_store;
};

TEST_F(PhotoItemTest, CopiesFitTheirLimitsAndSmallOnesAreTheSourceBytes)
{
    struct Case {
        int width, height;
        ImageOrientation orientation;
        float screenDim, thumbDim;
        const char* screen;   // shown size of "s.im", or "p.im" when it is a byte copy of the photo
        const char* thumb;    // shown size of "t.im", or "s.im" when it is a byte copy of the screen copy
    };
    for (const auto& c : std::initializer_list<Case>{
             {2000, 1500, ImageOrientation::Up, 800, 300, "800x600", "300x225"},
             {2000, 1500, ImageOrientation::Up, 2732, 732, "1024x768", "512x384"},    // capped at 1024 and 512
             {1600, 1200, ImageOrientation::Right, 800, 300, "600x800", "225x300"},   // copies are upright
             {600, 400, ImageOrientation::Up, 2732, 462, "p.im", "462x308"},
             {300, 200, ImageOrientation::Right, 2732, 462, "p.im", "s.im"}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " within " + std::to_string(c.screenDim)
                     + "/" + std::to_string(c.thumbDim));
        store().setScreenDim(c.screenDim);
        store().setThumbDim(c.thumbDim);
        auto item = add(jpegOf(c.width, c.height, c.orientation));
        ASSERT_TRUE(item);

        Image thumb = item->photoThumbCreateMissing(true);
        auto screenPath = item->photoPathWithType(photofiles::kScreen);
        auto thumbPath = item->photoPathWithType(photofiles::kThumb);
        if (c.screen == std::string("p.im"))
            EXPECT_EQ(bytesAt(screenPath), bytesAt(item->photoFullPath()));
        else
            EXPECT_EQ(shownSizeOfFile(screenPath), c.screen);
        if (c.thumb == std::string("s.im")) {
            EXPECT_EQ(bytesAt(thumbPath), bytesAt(screenPath));
        } else {
            EXPECT_EQ(shownSizeOfFile(thumbPath), c.thumb);
            EXPECT_EQ(shownSize(thumb), c.thumb);
        }
        for (const auto& path : {screenPath, thumbPath})
            EXPECT_EQ(imageFormatOfData(bytesAt(path)), ImageFormat::Jpeg);
        EXPECT_EQ(shownSize(item->photoScreenCreateMissing(false)), shownSizeOfFile(screenPath));
    }
}

// A copy holds the picture alone: a photo with bytes after its picture (a small JPEG and a long tail) gets copies
// of its picture, not of its file.
TEST_F(PhotoItemTest, ACopyHoldsOnlyThePicture)
{
    store().setScreenDim(2732);
    store().setThumbDim(462);
    plist::Data photo = jpegOf(300, 200);
    photo.resize(photo.size() + (uint64_t(4) << 20), 0xAB);
    auto item = add(photo);
    ASSERT_TRUE(item);
    EXPECT_EQ(shownSize(item->photoThumbCreateMissing(true)), "300x200");
    for (const auto& path :
         {item->photoPathWithType(photofiles::kScreen), item->photoPathWithType(photofiles::kThumb)}) {
        SCOPED_TRACE(path.filename().string());
        const plist::Data copy = bytesAt(path);
        EXPECT_LT(copy.size(), size_t(1) << 20);
        EXPECT_EQ(jpegStreamLength(copy), copy.size());
        EXPECT_EQ(shownSizeOfFile(path), "300x200");
    }
}

// A photo larger than any the camera writes (a hole of 3 GB) is refused unread, with a log line: no copy is made,
// and it is not tried again.
TEST_F(PhotoItemTest, APhotoLargerThanAnyTheCameraWritesIsNotRead)
{
    auto item = add(jpegOf(300, 200));
    ASSERT_TRUE(item);
    fs::resize_file(item->photoFullPath(), uint64_t(3) << 30);
    LogCapture log;
    EXPECT_TRUE(item->photoThumbCreateMissing(true).isNull());
    EXPECT_TRUE(log.containsPart("holds more than")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_FALSE(fs::exists(item->photoPathWithType(photofiles::kScreen)));
    EXPECT_TRUE(fs::exists(item->photoPathWithType(photofiles::kUndecodable)));
}

TEST_F(PhotoItemTest, AskingForTheScreenCopyMakesNoThumbnail)
{
    store().setScreenDim(500);
    store().setThumbDim(100);
    auto item = add(jpegOf(1000, 800));
    ASSERT_TRUE(item);
    EXPECT_EQ(shownSize(item->photoScreenCreateMissing(true)), "500x400");
    EXPECT_TRUE(fs::exists(item->photoPathWithType(photofiles::kScreen)));
    EXPECT_FALSE(fs::exists(item->photoPathWithType(photofiles::kThumb)));
    auto data = item->getDataWithType(photofiles::kScreen, true);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, bytesAt(item->photoPathWithType(photofiles::kScreen)));
}

TEST_F(PhotoItemTest, WithoutCreationAMissingCopyIsTheFullPhoto)
{
    store().setScreenDim(500);
    store().setThumbDim(100);
    const plist::Data photo = jpegOf(1000, 800);
    auto item = add(photo);
    ASSERT_TRUE(item);
    EXPECT_EQ(shownSize(item->photoThumbCreateMissing(false)), "1000x800");
    EXPECT_EQ(item->getDataWithType(photofiles::kScreen), photo);
    EXPECT_EQ(item->photoFullData(), photo);
    EXPECT_FALSE(fs::exists(item->photoPathWithType(photofiles::kThumb)));

    fs::remove(item->photoFullPath());
    EXPECT_TRUE(item->photoFull().isNull());
    EXPECT_FALSE(item->photoFullData());
    EXPECT_TRUE(item->photoThumbCreateMissing(false).isNull());
    EXPECT_TRUE(item->photoThumbCreateMissing(true).isNull());
}

// A photo no decoder reads is tried once: what is left beside it keeps every later ask (each start's library
// thumbnail among them) from reading and decoding it again.
TEST_F(PhotoItemTest, APhotoThatCannotBeDecodedIsTriedOnce)
{
    auto item = add(plist::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});
    ASSERT_TRUE(item);
    LogCapture log;
    EXPECT_TRUE(item->photoThumbCreateMissing(true).isNull());
    EXPECT_TRUE(log.containsPart("photo cannot be read for its copies"));
    log.clear();
    EXPECT_TRUE(item->photoThumbCreateMissing(true).isNull());
    EXPECT_TRUE(item->photoScreenCreateMissing(true).isNull());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(item->photoFullData(), (plist::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'}));
}

// A kept copy that is damaged, even past a header that reads (cut short), or larger than any copy the store makes, is
// made again from the photo, the log naming it; without creation the full photo answers in its place.
TEST_F(PhotoItemTest, DamagedThumbnailIsMadeAgain)
{
    store().setScreenDim(500);
    store().setThumbDim(100);
    const plist::Data whole = jpegOf(100, 80);
    struct Case {
        const char* what;
        plist::Data bytes;
    };
    const Case cases[] = {
        {"garbage", {'g', 'a', 'r', 'b', 'a', 'g', 'e'}},
        {"cut in half", plist::Data(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
        {"larger than any copy", jpegOf(2000, 1600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = add(jpegOf(1000, 800));
        ASSERT_TRUE(item);
        const fs::path thumb = item->photoPathWithType(photofiles::kThumb);
        const fs::path screen = item->photoPathWithType(photofiles::kScreen);
        for (const fs::path& copy : {thumb, screen})
            ASSERT_TRUE(files::writeAtomically(copy, c.bytes));
        LogCapture log;
        EXPECT_EQ(shownSize(item->photoScreenCreateMissing(false)), "1000x800");
        EXPECT_TRUE(log.containsPart(screen.string())) << c.what;
        const Image shown = item->photoThumbCreateMissing(true);
        EXPECT_EQ(shownSize(shown), "100x80");
        EXPECT_TRUE(shown.bitmap().ok());
        EXPECT_TRUE(log.containsPart(thumb.string()));
        EXPECT_EQ(shownSize(Image::decode(bytesAt(thumb)).valueOr(Image())), "100x80");
        EXPECT_EQ(shownSize(Image::decode(bytesAt(screen)).valueOr(Image())), "500x400");
    }
}

// A named pipe in place of a photo's copy or metadata is damage, never waited on: each read is refused with a line
// naming it, a copy is made afresh over it when creation is allowed, and without creation the full photo answers.
TEST_F(PhotoItemTest, APipeInPlaceOfAPhotosFileIsNeverWaitedOn)
{
    store().setScreenDim(500);
    store().setThumbDim(100);
    auto item = add(jpegOf(1000, 800));
    ASSERT_TRUE(item);
    const fs::path thumb = item->photoPathWithType(photofiles::kThumb);
    const fs::path screen = item->photoPathWithType(photofiles::kScreen);
    const fs::path metadata = item->photoPathWithType(photofiles::kMetadata);
    fs::remove(metadata);
    for (const fs::path& pipe : {thumb, screen, metadata})
        ASSERT_TRUE(pipeinplace::make(pipe));
    LogCapture log;

    Image shown;
    EXPECT_TRUE(pipeinplace::returnsWithoutWaiting(screen, [&] { shown = item->photoScreenCreateMissing(false); }));
    EXPECT_EQ(shownSize(shown), "1000x800");
    EXPECT_TRUE(log.containsPart(screen.string() + " is a named pipe"));
    std::optional<plist::Dict> read;
    EXPECT_TRUE(pipeinplace::returnsWithoutWaiting(metadata, [&] { read = item->photoMetadata(); }));
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.containsPart(metadata.string() + " is a named pipe"));
    EXPECT_TRUE(pipeinplace::returnsWithoutWaiting(metadata, [&] { store().clearInterruptedWrites(); }));
    EXPECT_TRUE(pipeinplace::returnsWithoutWaiting(thumb, [&] { shown = item->photoThumbCreateMissing(true); }));
    EXPECT_EQ(shownSize(shown), "100x80");
    EXPECT_EQ(shownSizeOfFile(thumb), "100x80");
    EXPECT_EQ(shownSizeOfFile(screen), "500x400");
}

// A link to a person's file in the place of a photo's copy is set aside the first time it is met, told once, and the
// copy made afresh where creation is allowed; in the place of the photo itself it is never read, told once however
// often it is asked for, and a start leaves its folder as it is, naming the link, rather than removing it with the
// folder. Nothing of the person's is read, written or removed.
TEST_F(PhotoItemTest, ALinkInAPhotosPlaceIsToldOnceAndNeverRemoved)
{
    store().setScreenDim(500);
    store().setThumbDim(100);
    const fs::path person = home() / "person.jpeg";
    ASSERT_TRUE(files::writeAtomically(person, jpegOf(40, 30)));
    auto item = add(jpegOf(1000, 800));
    ASSERT_TRUE(item);
    const fs::path thumb = item->photoPathWithType(photofiles::kThumb);
    const fs::path screen = item->photoPathWithType(photofiles::kScreen);
    for (const fs::path& copy : {thumb, screen}) {
        fs::remove(copy);
        fs::create_symlink(person, copy);
    }
    LogCapture log;
    EXPECT_EQ(shownSize(item->photoScreenCreateMissing(false)), "1000x800");
    EXPECT_EQ(shownSize(item->photoThumbCreateMissing(true)), "100x80");
    EXPECT_EQ(shownSize(item->photoThumbCreateMissing(true)), "100x80");
    for (const fs::path& copy : {thumb, screen}) {
        EXPECT_EQ(log.linesHolding(copy.string()), 1u) << testing::PrintToString(log.lines());
        EXPECT_TRUE(fs::is_symlink(copy.string() + ".set-aside"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy)));
    }

    auto linked = add(jpegOf(100, 80));
    ASSERT_TRUE(linked);
    const fs::path photo = linked->photoFullPath();
    fs::remove(photo);
    fs::create_symlink(person, photo);
    EXPECT_FALSE(linked->photoFullData());
    EXPECT_FALSE(linked->photoFullData());
    store().clearInterruptedWrites();
    EXPECT_EQ(log.linesHolding(photo.string()), 2u) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.containsPart(photo.string() + beneath::kLinkLeftAlone));
    EXPECT_TRUE(log.containsPart(photo.string() + " is a symbolic link it did not make"));
    EXPECT_TRUE(fs::is_symlink(photo));
    EXPECT_EQ(bytesAt(person), jpegOf(40, 30));
}

// A RAW shot keeps its DNG as the photo; the copies come from the preview the camera put in it, turned as the
// file says. A DNG from before previews were written gives no copies and the store goes on.
TEST_F(PhotoItemTest, RawShotCopiesComeFromTheDngPreview)
{
    struct Case {
        const char* name;
        bool withPreview;
        int exifOrientation;
        const char* thumb;
    };
    for (const auto& c : std::initializer_list<Case>{{"preview", true, 1, "300x225"},
                                                     {"turned preview", true, 6, "225x300"},
                                                     {"no preview", false, 1, "null"}}) {
        SCOPED_TRACE(c.name);
        store().setScreenDim(2732);
        store().setThumbDim(300);
        av::dng::RawPicture raw;
        raw.width = 40;
        raw.height = 30;
        raw.mosaicRow = [](int, std::span<uint16_t> row) { std::fill(row.begin(), row.end(), 4000); };
        raw.exifOrientation = c.exifOrientation;
        if (c.withPreview)
            raw.preview = testimages::photoLikeBitmap(800, 600);
        auto dng = av::dng::write(raw);
        ASSERT_TRUE(dng.ok()) << dng.error().message;
        auto item = store().addPhoto(*dng, {{"time", 0.0}}, *dng);
        ASSERT_TRUE(item.ok()) << item.error().message;

        EXPECT_EQ(shownSize((*item)->photoThumbCreateMissing(true)), c.thumb);
        if (c.withPreview) {
            EXPECT_EQ(shownSizeOfFile((*item)->photoPathWithType(photofiles::kThumb)), c.thumb);
            EXPECT_EQ(imageFormatOfData(bytesAt((*item)->photoPathWithType(photofiles::kScreen))), ImageFormat::Jpeg);
        } else {
            EXPECT_FALSE(fs::exists((*item)->photoPathWithType(photofiles::kThumb)));
        }
        EXPECT_EQ(bytesAt((*item)->photoFullPath()), *dng);
    }
}

// A RAW photo's full picture is its DNG developed at full size, turned as the file says, wherever the full photo is
// read: as itself, smaller for a frame, by its size alone, and in place of a screen copy that is gone (the browser's).
TEST_F(PhotoItemTest, ARawPhotosFullPictureIsItsDevelopedDng)
{
    const plist::Data dng = testrawphotos::dng(64, 48, 6, true);
    auto item = store().addPhoto(dng, {{"time", 0.0}}, dng);
    ASSERT_TRUE(item.ok()) << item.error().message;
    const Bitmap developed = cameraraw::develop(dng).value().bitmap;
    const Image full = (*item)->photoFull();
    EXPECT_EQ(shownSize(full), "48x64");
    ASSERT_TRUE(full.bitmap());
    EXPECT_TRUE((*full.bitmap())->pixels == developed.pixels);
    EXPECT_EQ((*item)->photoFullShownSize().valueOr({}), (Size{48, 64}));
    EXPECT_EQ(shownSize((*item)->readPhotoFull(20).valueOr(Image())), "24x32");

    EXPECT_FALSE(fs::exists((*item)->photoPathWithType(photofiles::kScreen)));
    const Image shown = (*item)->photoScreenCreateMissing(false);
    ASSERT_TRUE(shown.bitmap());
    EXPECT_TRUE((*shown.bitmap())->pixels == developed.pixels);
}

TEST_F(PhotoItemTest, RecordWithoutAGroupNamesNoFiles)
{
    PhotoItem loose;
    EXPECT_TRUE(loose.photoFullPath().empty());
    EXPECT_TRUE(loose.photoFull().isNull());
    EXPECT_FALSE(loose.photoMetadata());
}

}
