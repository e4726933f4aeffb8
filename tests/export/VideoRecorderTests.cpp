#include "src/Classes/Export/VideoRecorder.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/app/Application.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace videorecordertests {

namespace fs = std::filesystem;

namespace {

class Reports : public RecorderDelegate {
public:
    void didStartRecording() override { ++started; }
    void didStopRecording(const fs::path& movie) override
    {
        std::lock_guard lock(mutex);
        stopped = movie;
        ++ends;
    }
    void didFailRecordingWithError(const Error& why) override
    {
        {
            std::lock_guard lock(mutex);
            failure = why;
        }
        ++failed;
        ++ends;
    }
    fs::path movie()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }
    std::atomic<int> started{0}, failed{0}, ends{0};
    std::mutex mutex;
    fs::path stopped;
    Error failure;
};

}

class VideoRecorderTest : public ExportTest {
protected:
    std::shared_ptr<VideoRecorder> recorder(const VideoRecorder::Photos& photos, int resolution, int frameRate)
    {
        auto made = VideoRecorder::create();
        made->setDelegate(reports);
        made->startRecording("movie.mov");
        made->setImages(photos);
        made->setVidResolution(resolution);
        made->setFrameRate(frameRate);
        return made;
    }
    bool ended()
    {
        return runUntil([&] { return reports->ends > 0; });
    }

    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(VideoRecorderTest, CodeTables)
{
    EXPECT_EQ(VideoRecorder::resolutionToSize(3, true), (Size{2160, 3840}));
    EXPECT_EQ(VideoRecorder::resolutionToSize(4, false), (Size{480, 360}));
    EXPECT_EQ(VideoRecorder::resolutionToSize(9, false), (Size{640, 360}));
    EXPECT_EQ(VideoRecorder::framesToFloat(12), 0.33333334f);
    EXPECT_EQ(VideoRecorder::framesToFloat(14), 1.0f);
    EXPECT_EQ(VideoRecorder::zoomScale(2), 1.75);
    EXPECT_EQ(VideoRecorder::zoomScale(-1), 1.0);
}

TEST_F(VideoRecorderTest, PortraitWinsTiesAndASquareCountsAsLandscape)
{
    auto landscape = addPhotos(3, 64, 48);
    auto portrait = addPhotos(3, 48, 64);
    VideoRecorder::Photos photos = landscape;
    photos.insert(photos.end(), portrait.begin(), portrait.end());
    EXPECT_EQ(VideoRecorder::detectVideoOrientation(photos), 1);
    photos.pop_back();
    EXPECT_EQ(VideoRecorder::detectVideoOrientation(photos), 0);
    EXPECT_EQ(VideoRecorder::detectVideoOrientation({addPhoto(50, 50)}), 0);
}

// Each photo is one frame at trunc(i x duration) ms, in its own colours (red stays red), the last held for one
// frame period; the movie opens in ffprobe and in the media layer and ends in the photo library, with nothing
// left in the temporary folder.
TEST_F(VideoRecorderTest, FrameTimesAndCountReadBack)
{
    struct Case {
        int photos, frameRate;
        bool portrait;
        std::vector<int64_t> times;
        std::string size;
    };
    const Case cases[] = {
        {5, 3, false, {0, 33, 66, 100, 133}, "480,360"},
        {3, 13, true, {0, 4000, 8000}, "360,480"},
        {1, 3, false, {0}, "480,360"},
    };
    for (const Case& c : cases) {
        reports = std::make_shared<Reports>();
        auto made = recorder(addPhotos(c.photos, c.portrait ? 48 : 64, c.portrait ? 64 : 48), 4, c.frameRate);
        made->startAddingImages();
        ASSERT_TRUE(ended());
        ASSERT_EQ(reports->failed, 0);
        const fs::path movie = reports->movie();
        EXPECT_EQ(movie, paths::library() / "movie.mov");
        EXPECT_EQ(exportfixture::frameTimes(movie), c.times);
        EXPECT_EQ(exportfixture::probe(movie, "stream=codec_name,width,height"), "h264," + c.size + "\n");
        EXPECT_EQ(exportfixture::probe(movie, "stream=nb_frames"), std::to_string(c.photos) + "\n");
        EXPECT_NEAR(av::Asset::create(movie)->duration().seconds(),
                    c.photos / VideoRecorder::framesToFloat(c.frameRate), 0.002);
        const std::vector<Image> frames = exportfixture::framePictures(movie);
        EXPECT_EQ(frames.size(), size_t(c.photos));
        for (const Image& frame : frames)
            EXPECT_EQ(exportfixture::quarters(frame), "RGBW");
        EXPECT_EQ(reports->started, 1);
        EXPECT_TRUE(temporaryFolderIsEmpty());
        fs::remove(movie);
    }
    EXPECT_EQ(libraryAssets(), 3u);
}

TEST_F(VideoRecorderTest, TemporaryFolderIsPrivate)
{
    auto made = recorder(addPhotos(1), 4, 3);
    const auto permissions = fs::status(paths::tmp()).permissions();
    EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    made->cancelRecording();
}

// A cancel at any stage leaves no movie, no library entry and no report.
TEST_F(VideoRecorderTest, CancelAtEachStageLeavesNothing)
{
    enum Stage { BeforeFirstFrame, AfterTwoFrames, WhileFinishing };
    for (Stage stage : {BeforeFirstFrame, AfterTwoFrames, WhileFinishing}) {
        reports = std::make_shared<Reports>();
        auto made = recorder(addPhotos(3), 4, 3);
        made->startAddingImages();
        if (stage == AfterTwoFrames) {
            ASSERT_TRUE(runUntil([&] { return made->isWriting(); }));
            dispatch::RunLoop::main().advance(0.1);
        }
        if (stage == WhileFinishing) {
            ASSERT_TRUE(runUntil([&] { return made->isWriting(); }));
            // The last step asks the writer to finish; the cancel comes while it does.
            dispatch::RunLoop::main().advance(0.1);
            dispatch::RunLoop::main().advance(0.1);
            dispatch::RunLoop::main().advance(0.1);
        }
        made->cancelRecording();
        for (int i = 0; i < 20; ++i) {
            dispatch::RunLoop::main().advance(0.1);
            dispatch::RunLoop::main().runUntil([] { return false; }, 0.02);
        }
        EXPECT_EQ(reports->ends, 0) << stage;
        EXPECT_TRUE(moviesInLibraryFolder().empty()) << stage;
        EXPECT_EQ(libraryAssets(), 0u) << stage;
        EXPECT_TRUE(temporaryFolderIsEmpty()) << stage;
    }
}

// Whatever stops the movie, the driver hears of it and no file is left; a movie none of whose photos can be read
// says so, as trying again cannot help.
TEST_F(VideoRecorderTest, FailuresAreReported)
{
    enum Fault { NoPhotos, NoPhotoReadable, NoWriter, LibraryRefuses };
    for (Fault fault : {NoPhotos, NoPhotoReadable, NoWriter, LibraryRefuses}) {
        reports = std::make_shared<Reports>();
        auto photos = fault == NoPhotos ? VideoRecorder::Photos{} : addPhotos(2);
        if (fault == NoPhotoReadable)
            for (const auto& photo : photos)
                fs::remove(photo->photoFullPath());
        if (fault == NoWriter) {
            // A file where the temporary folder goes is set aside as a rule; with every name beside it taken the
            // folder cannot be made and the writer has nowhere to write.
            fs::remove_all(home() / "tmp");
            std::ofstream(home() / "tmp") << "not a folder";
            for (int attempt = 1; attempt <= 100; ++attempt)
                std::ofstream(home()
                              / ("tmp.set-aside" + (attempt == 1 ? std::string() : "-" + std::to_string(attempt))));
        }
        if (fault == LibraryRefuses)
            photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting(
                [](const fs::path&) -> Result<void> { return makeError("disk full"); });
        auto made = recorder(photos, 4, 3);
        made->startAddingImages();
        ASSERT_TRUE(ended()) << fault;
        EXPECT_EQ(reports->failed, 1) << fault;
        EXPECT_EQ(reports->failure.domain == VideoRecorder::errorDomain
                      && reports->failure.code == VideoRecorder::noReadablePhotoCode,
                  fault == NoPhotoReadable)
            << fault << ": " << reports->failure.message;
        EXPECT_TRUE(made->outputURL().empty() || fault == LibraryRefuses) << fault;
        EXPECT_EQ(libraryAssets(), 0u) << fault;
        if (fault != LibraryRefuses) {
            EXPECT_TRUE(moviesInLibraryFolder().empty()) << fault;
        }
        photos::PhotoLibrary::sharedPhotoLibrary().setWriteCheckForTesting({});
        fs::remove(home() / "tmp");
    }
}

// A photo that cannot be read (gone, or damaged past its header) is left out and counted, the movie holding the
// others, one frame period each, with no gap where it was.
TEST_F(VideoRecorderTest, APhotoThatCannotBeReadIsLeftOutAndCounted)
{
    auto photos = addPhotos(4);
    fs::remove(photos[0]->photoFullPath());
    const plist::Data whole = *photos[2]->photoFullData();
    ASSERT_TRUE(files::writeAtomically(photos[2]->photoFullPath(),
                                       plist::Data(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))));
    auto made = recorder(photos, 4, 3);
    made->startAddingImages();
    ASSERT_TRUE(ended());
    ASSERT_EQ(reports->failed, 0) << reports->failure.message;
    EXPECT_EQ(made->unreadablePhotos(), 2u);
    EXPECT_EQ(exportfixture::frameTimes(reports->movie()), (std::vector<int64_t>{0, 33}));
    EXPECT_NEAR(av::Asset::create(reports->movie())->duration().seconds(), 2 / VideoRecorder::framesToFloat(3), 0.002);
}

// A finished movie handed to Clipora through the pasteboard, and saved to the photo library by its file; a
// movie that cannot be read hands nothing on.
TEST_F(VideoRecorderTest, MoviesGoToCliporaAndToThePhotoLibraryByFile)
{
    auto made = recorder(addPhotos(2, 64, 48), 4, 3);
    made->startAddingImages();
    ASSERT_TRUE(ended());
    const fs::path movie = reports->movie();
    const size_t before = libraryAssets();
    const int changes = Pasteboard::general().changeCount();
    made->saveToClipora(paths::library() / "missing.mov");
    EXPECT_EQ(Pasteboard::general().changeCount(), changes);
    ui::Application::shared().addInstalledScheme("clipora");
    made->saveToClipora(movie);
    ui::Application::shared().setInstalledSchemes({});
    const auto items = Pasteboard::general().items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].type, "public.movie");
    EXPECT_EQ(items[0].data.size(), fs::file_size(movie));
    const auto& opened = ui::Application::shared().openedURLs();
    EXPECT_NE(std::find(opened.begin(), opened.end(), "clipora://"), opened.end());

    VideoRecorder::saveFileInCameraRoll(movie);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return libraryAssets() == before + 1; }));
}

// Raw BGRA frames make a movie of their own: the first at its start, the others at the time passed since, in
// their own colours and at the movie's frame size.
TEST_F(VideoRecorderTest, RawFramesAreTimedFromTheFirst)
{
    auto made = VideoRecorder::create();
    made->setDelegate(reports);
    made->setVidResolution(4);
    made->startRecording("raw.mov");
    // Rows of 64 pixels fill the buffer's rows exactly, so its bytes are the raw frame.
    auto frame = av::bgraPixelBufferFromBitmap(exportfixture::markedBitmap(64, 48));
    ASSERT_EQ(frame->bytesPerRow(), 64u * 4);
    for (double pause : {0.5, 0.25, 0.0}) {
        ASSERT_TRUE(made->addRawImageFrame(frame->baseAddress(), 64, 48).ok());
        dispatch::RunLoop::main().advance(pause);
    }
    EXPECT_FALSE(made->addRawImageFrame(nullptr, 64, 48).ok());
    made->stopRecording();
    ASSERT_TRUE(ended());
    ASSERT_EQ(reports->failed, 0);
    const fs::path movie = reports->movie();
    EXPECT_EQ(exportfixture::frameTimes(movie), (std::vector<int64_t>{0, 500, 750}));
    EXPECT_EQ(exportfixture::probe(movie, "stream=width,height"), "480,360\n");
    for (const Image& frame : exportfixture::framePictures(movie))
        EXPECT_EQ(exportfixture::quarters(frame), "RGBW");
}

TEST_F(VideoRecorderTest, APictureFillsANewBufferFromItsTopLeftOverBlack)
{
    Bitmap half(2, 2);
    for (int i = 0; i < 4; ++i) {
        uint8_t* pixel = half.pixels.data() + size_t(i) * 4;
        pixel[0] = 128, pixel[1] = 0, pixel[2] = 0, pixel[3] = 128;   // red at half alpha, premultiplied
    }
    auto buffer = VideoRecorder::pixelBufferFromCGImage(Image(std::move(half)), {3, 3});
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->width(), 3);
    ASSERT_EQ(buffer->height(), 3);
    EXPECT_EQ(buffer->bgraPixel(1, 1), 0xff800000u);
    EXPECT_EQ(buffer->bgraPixel(2, 1), 0xff000000u);
    EXPECT_EQ(buffer->bgraPixel(0, 2), 0xff000000u);
    EXPECT_FALSE(VideoRecorder::pixelBufferFromCGImage(Image(Bitmap(1, 1)), {0, 3}));
}

}
