#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetReaderTrackOutput.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <thread>
#include <unistd.h>

namespace assetwritertests {

using namespace av;

namespace {

class AssetWriterTest : public TempHome {};

// A real-time Motion-JPEG input of VGA pictures, as the Turbo recorder makes one, added to `writer`.
std::shared_ptr<AssetWriterInput> addRealTimeJpegInput(AssetWriter& writer)
{
    VideoSettings settings{VideoCodec::JPEG, 640, 480};
    settings.quality = 0.6;
    auto input = AssetWriterInput::createVideo(settings);
    input->setExpectsMediaDataInRealTime(true);
    writer.addInput(input);
    return input;
}

// Every thread of the high-priority global queue, which picture coders run on, held until released, so that no
// coder can start.
class HeldHighPriorityQueue {
public:
    static constexpr int threads = 16;   // the most threads a global queue starts

    // Each held block, once released, runs `then` (if given) before its thread takes other work. The holder's end
    // waits until every block has run it: `then` may use what the test holds (its writer), and a block a loaded
    // machine schedules late would otherwise use it after the test has let it go.
    explicit HeldHighPriorityQueue(std::function<void()> then = {})
    {
        auto started = std::make_shared<dispatch::Semaphore>(0);
        for (int i = 0; i < threads; ++i)
            dispatch::globalQueue(dispatch::Priority::High).async([started, gate = m_gate, ended = m_ended, then] {
                started->signal();
                gate->wait();
                if (then)
                    then();
                ended->signal();
            });
        for (int i = 0; i < threads; ++i)
            started->wait();
    }
    ~HeldHighPriorityQueue()
    {
        release();
        for (int i = 0; i < threads; ++i) {
            if (!m_ended->wait(hangLimit)) {
                ADD_FAILURE() << "a held block of the high-priority queue never ended";
                return;
            }
        }
    }

    void release()
    {
        for (; m_held > 0; --m_held)
            m_gate->signal();
    }

private:
    std::shared_ptr<dispatch::Semaphore> m_gate = std::make_shared<dispatch::Semaphore>(0);
    std::shared_ptr<dispatch::Semaphore> m_ended = std::make_shared<dispatch::Semaphore>(0);
    int m_held = threads;
};

// A VGA picture of the fixture's colour for `index`.
std::shared_ptr<PixelBuffer> colouredPicture(int index)
{
    auto picture = PixelBuffer::create(640, 480, PixelFormat::BGRA32);
    uint8_t blue, green, red;
    fixtures::colourForIndex(index, blue, green, red);
    picture->fill(blue, green, red, 255);
    return picture;
}

std::vector<int> range(int count)
{
    std::vector<int> values(count);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

}

TEST_F(AssetWriterTest, H264AndMotionJpegMoviesReadBackFrameForFrame)
{
    for (VideoCodec codec : {VideoCodec::H264, VideoCodec::JPEG}) {
        SCOPED_TRACE(codec == VideoCodec::H264 ? "H.264" : "Motion-JPEG");
        fixtures::MovieOptions options;
        options.codec = codec;
        options.width = 96;
        options.height = 64;
        options.frames = 12;
        options.trackTimescale = 1000;
        options.transform = {0, 1, -1, 0, 64, 0};
        auto path = fixtures::writeMovie(home() / (codec == VideoCodec::H264 ? "h264.mov" : "mjpeg.mov"), options);

        auto asset = Asset::create(path);
        auto tracks = asset->tracksWithMediaType(MediaType::Video);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0]->codecName(), codec == VideoCodec::H264 ? "h264" : "mjpeg");
        EXPECT_EQ(tracks[0]->naturalSize(), (Size{96, 64}));
        EXPECT_EQ(tracks[0]->preferredTransform(), (AffineTransform{0, 1, -1, 0, 64, 0}));
        EXPECT_EQ(tracks[0]->naturalTimeScale(), 1000);
        EXPECT_EQ(asset->duration(), MediaTime::make(1200, 1000));

        auto frames = fixtures::readVideoFrames(path);
        EXPECT_EQ(fixtures::indexesOf(frames), range(12));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].time, MediaTime::make(int64_t(i) * 100, 1000)) << "frame " << i;
    }
}

TEST_F(AssetWriterTest, StatusMachineAndRefusals)
{
    auto path = home() / "movie.mov";
    std::filesystem::create_directories(home());
    auto writer = AssetWriter::create(path);
    ASSERT_TRUE(writer.ok());
    auto input = AssetWriterInput::createVideo({VideoCodec::JPEG, 32, 32});
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input);
    (*writer)->addInput(input);
    EXPECT_EQ((*writer)->status(), AssetWriter::Status::Unknown);
    EXPECT_FALSE(input->isReadyForMoreMediaData());
    EXPECT_FALSE(adaptor->pixelBufferPool());

    ASSERT_TRUE((*writer)->startWriting());
    EXPECT_EQ((*writer)->status(), AssetWriter::Status::Writing);
    EXPECT_TRUE(input->isReadyForMoreMediaData());
    EXPECT_FALSE((*writer)->canAddInput(*AssetWriterInput::createVideo({VideoCodec::JPEG, 32, 32})));
    auto frame = adaptor->pixelBufferPool()->createPixelBuffer();
    frame->fill(0, 0, 0, 255);
    EXPECT_FALSE(adaptor->appendPixelBuffer(*frame, MediaTime::zero())) << "before the session starts";
    (*writer)->startSessionAtSourceTime(MediaTime::make(10, 1));
    EXPECT_TRUE(adaptor->appendPixelBuffer(*frame, MediaTime::make(10, 1)));
    EXPECT_FALSE(adaptor->appendPixelBuffer(*frame, MediaTime::make(10, 1))) << "not after the previous frame";
    EXPECT_TRUE(adaptor->appendPixelBuffer(*frame, MediaTime::make(105, 10)));
    input->markAsFinished();
    EXPECT_FALSE(input->isReadyForMoreMediaData());
    EXPECT_FALSE(adaptor->appendPixelBuffer(*frame, MediaTime::make(11, 1))) << "after markAsFinished";

    EXPECT_EQ(fixtures::finishAndWait(**writer), AssetWriter::Status::Completed);
    // The session start is the movie's zero; the last frame lasts as long as the one before it.
    EXPECT_EQ(Asset::create(path)->duration().seconds(), 1.0);

    EXPECT_FALSE(AssetWriter::create(path).ok()) << "an existing file is never overwritten";
}

TEST_F(AssetWriterTest, CancelledAndEmptyWritersLeaveNoFile)
{
    std::filesystem::create_directories(home());
    auto cancelled = *AssetWriter::create(home() / "cancelled.mov");
    cancelled->addInput(AssetWriterInput::createVideo({VideoCodec::H264, 32, 32}));
    ASSERT_TRUE(cancelled->startWriting());
    cancelled->cancelWriting();
    EXPECT_EQ(cancelled->status(), AssetWriter::Status::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(home() / "cancelled.mov"));

    auto empty = *AssetWriter::create(home() / "empty.mov");
    empty->addInput(AssetWriterInput::createAudio(std::nullopt));
    ASSERT_TRUE(empty->startWriting());
    empty->startSessionAtSourceTime(MediaTime::zero());
    EXPECT_EQ(fixtures::finishAndWait(*empty), AssetWriter::Status::Failed);
    EXPECT_FALSE(empty->error().message.empty());
    EXPECT_FALSE(std::filesystem::exists(home() / "empty.mov"));

    auto unwritable = *AssetWriter::create(home() / "missing-folder" / "movie.mov");
    unwritable->addInput(AssetWriterInput::createVideo({VideoCodec::H264, 32, 32}));
    EXPECT_FALSE(unwritable->startWriting());
    EXPECT_EQ(unwritable->status(), AssetWriter::Status::Failed);
}

TEST_F(AssetWriterTest, AudioIsStoredAsAacOrAsAppendedAndReadBackAsPcm)
{
    struct Case {
        const char* name;
        std::optional<AudioSettings> settings;
    };
    for (const auto& [name, settings] : std::initializer_list<Case>{
             {"pass-through", std::nullopt}, {"aac", AudioSettings{AudioFormat::AAC, 44100, 2, 128000}}}) {
        SCOPED_TRACE(name);
        auto path = fixtures::writeMovie(home() / (std::string(name) + ".mov"),
                                         {.frames = 5, .audio = settings, .withAudio = true, .audioSeconds = 0.5});
        auto asset = Asset::create(path);
        auto tracks = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0]->codecName(), settings ? "aac" : "pcm_s16le");
        EXPECT_EQ(tracks[0]->sampleRate(), 44100);
        EXPECT_EQ(tracks[0]->channelCount(), 2);

        auto reader = *AssetReader::create(asset);
        auto output = AssetReaderTrackOutput::createAudio(tracks[0]);
        reader->addOutput(output);
        ASSERT_TRUE(reader->startReading());
        std::vector<int16_t> samples;
        MediaTime expectedTime = MediaTime::zero();
        while (auto sample = output->copyNextSampleBuffer()) {
            const AudioBuffer& audio = *sample->audioBuffer();
            EXPECT_EQ(audio.channels, 2);
            EXPECT_LE(audio.frameCount(), AssetReaderTrackOutput::audioFramesPerBuffer);
            EXPECT_EQ(sample->presentationTime(), expectedTime);
            expectedTime = expectedTime + sample->duration();
            samples.insert(samples.end(), audio.samples.begin(), audio.samples.end());
        }
        EXPECT_EQ(reader->status(), AssetReader::Status::Completed);
        EXPECT_EQ(samples.size(), 22050u * 2);
        if (!settings) {
            for (size_t frame = 0; frame < samples.size() / 2; frame += 997) {
                EXPECT_EQ(samples[frame * 2], fixtures::toneSample(int64_t(frame), 0));
                EXPECT_EQ(samples[frame * 2 + 1], fixtures::toneSample(int64_t(frame), 1));
            }
        }
    }
}

TEST_F(AssetWriterTest, ReaderRangeStartsAtTheFrameOnDisplayAndTrimsAudioToTheSample)
{
    auto path = fixtures::writeMovie(home() / "movie.mov", {.frames = 20, .withAudio = true});
    MediaTimeRange range{MediaTime::make(1050, 1000), MediaTime::make(500, 1000)};
    auto frames = fixtures::readVideoFrames(path, range);
    EXPECT_EQ(fixtures::indexesOf(frames), (std::vector<int>{10, 11, 12, 13, 14, 15}));

    auto asset = Asset::create(path);
    auto reader = *AssetReader::create(asset);
    auto output = AssetReaderTrackOutput::createAudio(asset->tracksWithMediaType(MediaType::Audio).at(0), 22050, 1);
    reader->addOutput(output);
    reader->setTimeRange(range);
    ASSERT_TRUE(reader->startReading());
    auto first = output->copyNextSampleBuffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->presentationTime(), MediaTime::make(23153, 22050));
    size_t frameCount = first->numSamples();
    while (auto sample = output->copyNextSampleBuffer())
        frameCount += sample->numSamples();
    EXPECT_EQ(frameCount, 11025u);
}

TEST_F(AssetWriterTest, MetadataRoundTripsAndHeaderFieldsAreNotMetadata)
{
    std::vector<MetadataItem> items = {{metadata::keySpaceQuickTimeUserData, "title", "Burst", "title"},
                                       {metadata::keySpaceQuickTimeMetadata, "com.apple.quicktime.location.ISO6709",
                                        "+48.8577+002.2950/", "location"}};
    auto tagged = Asset::create(fixtures::writeMovie(home() / "tagged.mov", {.frames = 2, .metadata = items}));
    auto all = tagged->metadata();
    for (const auto& item : items)
        EXPECT_NE(std::find(all.begin(), all.end(), item), all.end()) << item.key;
    EXPECT_EQ(tagged->availableMetadataFormats(),
              (std::vector<std::string>{metadata::formatQuickTimeUserData, metadata::formatQuickTimeMetadata}));
    auto common = tagged->commonMetadata();
    ASSERT_EQ(common.size(), 2u);
    EXPECT_EQ(common[0].keySpace, metadata::keySpaceCommon);

    auto plain = Asset::create(fixtures::writeMovie(home() / "plain.mov", {.frames = 2}));
    EXPECT_TRUE(plain->metadata().empty());
    EXPECT_TRUE(plain->availableMetadataFormats().empty());
}

TEST_F(AssetWriterTest, FragmentedMovieCutShortKeepsItsEarlierFragments)
{
    auto path = fixtures::writeMovie(
        home() / "fragments.mov", {.codec = VideoCodec::JPEG, .frames = 30, .fragmentInterval = MediaTime::make(1, 2)});
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(path)), range(30));

    // As if writing had stopped part-way: the fragments before the cut are still a movie.
    auto cut = home() / "cut.mov";
    std::filesystem::copy_file(path, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(path) * 6 / 10);
    AssetReader::Status status;
    auto frames = fixtures::readVideoFrames(cut, MediaTimeRange::all(), &status);
    EXPECT_EQ(status, AssetReader::Status::Failed) << "the last frame is cut";
    ASSERT_GE(frames.size(), 10u);
    EXPECT_LT(frames.size(), 30u);
    std::vector<int> indexes = fixtures::indexesOf(frames);
    EXPECT_EQ(indexes, range(int(indexes.size())));
}

TEST_F(AssetWriterTest, RequestedDataIsPulledOnTheQueueUntilFinished)
{
    auto path = home() / "pulled.mov";
    std::filesystem::create_directories(home());
    auto writer = *AssetWriter::create(path);
    auto input = AssetWriterInput::createVideo({VideoCodec::JPEG, 32, 32});
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input);
    writer->addInput(input);
    auto queue = dispatch::SerialQueue::create("media.pull");
    int next = 0;
    dispatch::Semaphore finished;
    // Asked for before writing starts: the requests begin with it.
    input->requestMediaDataWhenReady(*queue, [&] {
        while (input->isReadyForMoreMediaData() && next < 25) {
            auto buffer = adaptor->pixelBufferPool()->createPixelBuffer();
            uint8_t blue, green, red;
            fixtures::colourForIndex(next, blue, green, red);
            buffer->fill(blue, green, red, 255);
            adaptor->appendPixelBuffer(*buffer, MediaTime::make(next++, 25));
        }
        if (next == 25 && input->isReadyForMoreMediaData()) {
            input->markAsFinished();
            finished.signal();
        }
    });
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    ASSERT_TRUE(finished.wait(hangLimit));
    EXPECT_EQ(fixtures::finishAndWait(*writer), AssetWriter::Status::Completed);
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(path)), range(25));
}

// A real-time Motion-JPEG input codes several pictures at once; pictures that take longer to code (noisy ones)
// must not let the flat ones after them overtake: every frame appended is in the movie, in order, at its time.
TEST_F(AssetWriterTest, ARealTimeMotionJpegInputWritesEveryFrameInOrderWhileCodingSeveralAtOnce)
{
    std::filesystem::create_directories(home());
    auto writer = *AssetWriter::create(home() / "realtime.mov");
    auto input = addRealTimeJpegInput(*writer);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    const int frames = 40;
    uint32_t noise = 1;
    for (int i = 0; i < frames; ++i) {
        auto picture = PixelBuffer::create(640, 480, PixelFormat::BGRA32);
        uint8_t blue, green, red;
        fixtures::colourForIndex(i, blue, green, red);
        picture->fill(blue, green, red, 255);
        if (i % 2 == 0)
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 640 * 4; ++x)
                    picture->baseAddress()[size_t(y) * picture->bytesPerRow() + size_t(x)] =
                        uint8_t((noise = noise * 1664525 + 1013904223) >> 24);
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
            [&] { return input->isReadyForMoreMediaData() || writer->status() != AssetWriter::Status::Writing; }));
        ASSERT_EQ(writer->status(), AssetWriter::Status::Writing) << writer->error().message;
        EXPECT_TRUE(input->appendSampleBuffer(
            *SampleBuffer::makeVideo(picture, MediaTime::make(i, 30), MediaTime::make(1, 30))))
            << "frame " << i;
    }
    input->markAsFinished();
    ASSERT_EQ(fixtures::finishAndWait(*writer), AssetWriter::Status::Completed) << writer->error().message;

    const auto read = fixtures::readVideoFrames(home() / "realtime.mov");
    EXPECT_EQ(fixtures::indexesOf(read), range(frames));
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].time.convertScale(30), MediaTime::make(int64_t(i), 30)) << "frame " << i;
}

// Coded frames reach the file as they are coded, not with the next frame appended: a recording that stops
// getting frames (or a process that ends) keeps every whole fragment coded so far.
TEST_F(AssetWriterTest, ARealTimeMotionJpegInputWritesWhatItHasCodedWithoutWaitingForTheNextFrame)
{
    std::filesystem::create_directories(home());
    const auto path = home() / "prompt.mov";
    auto writer = *AssetWriter::create(path);
    auto input = addRealTimeJpegInput(*writer);
    writer->setMovieFragmentInterval(MediaTime::make(1, 2));
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    // Half a second is 15 frames; the 17th gives the 16th its duration, whose packet closes the first fragment.
    const int frames = 17;
    for (int i = 0; i < frames; ++i) {
        auto picture = PixelBuffer::create(640, 480, PixelFormat::BGRA32);
        uint8_t blue, green, red;
        fixtures::colourForIndex(i, blue, green, red);
        picture->fill(blue, green, red, 255);
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return input->isReadyForMoreMediaData(); }));
        ASSERT_TRUE(input->appendSampleBuffer(
            *SampleBuffer::makeVideo(picture, MediaTime::make(i, 30), MediaTime::make(1, 30))));
    }
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !input->isCodingPictures(); }));
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(path)), range(15)) << "the first fragment is on disk";

    input->markAsFinished();
    ASSERT_EQ(fixtures::finishAndWait(*writer), AssetWriter::Status::Completed) << writer->error().message;
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(path)), range(frames));
}

// Coders whose threads wait for a core are busy: a picture appended meanwhile waits for one (small pictures up to
// 128 MB of them) instead of being refused, and every one is written in order once they run. Here every thread of the
// high-priority queue the coders run on is held, so none of them can start.
TEST_F(AssetWriterTest, ARealTimeMotionJpegInputTakesPicturesWhileItsCodersWaitForAThread)
{
    HeldHighPriorityQueue held;
    std::filesystem::create_directories(home());
    auto writer = *AssetWriter::create(home() / "waiting.mov");
    auto input = addRealTimeJpegInput(*writer);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    int appended = 0;
    for (; input->isReadyForMoreMediaData() && appended < 1000; ++appended)
        ASSERT_TRUE(input->appendSampleBuffer(*SampleBuffer::makeVideo(
            colouredPicture(appended), MediaTime::make(appended, 30), MediaTime::make(1, 30))));
    // Two coders at least, each with a picture, and 128 MB of pictures waiting for them.
    const int coders = std::max(int(std::thread::hardware_concurrency()), 3) - 1;
    const size_t pictureBytes = 640 * 4 * 480;
    const size_t waitingBytes = size_t(128) << 20;
    EXPECT_EQ(appended, coders + std::max(coders, int((waitingBytes + pictureBytes - 1) / pictureBytes)));

    held.release();
    input->markAsFinished();
    ASSERT_EQ(fixtures::finishAndWait(*writer), AssetWriter::Status::Completed) << writer->error().message;
    // The fixture's colours repeat after 64 pictures.
    std::vector<int> expected = range(appended);
    for (int& index : expected)
        index %= 64;
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(home() / "waiting.mov")), expected);
}

// A finish waits for the pictures still being coded without holding the writer: every thread of the coders' pool
// may be busy asking the writer something (as a camera's handlers do), and the coders' blocks queued behind them
// only run once those threads have had their answer.
TEST_F(AssetWriterTest, AFinishWaitsForItsCodersWithoutKeepingTheirPoolFromTheWriter)
{
    std::shared_ptr<AssetWriter> writer;
    HeldHighPriorityQueue held([&writer] { (void)writer->error(); });
    std::filesystem::create_directories(home());
    writer = *AssetWriter::create(home() / "finished.mov");
    auto input = addRealTimeJpegInput(*writer);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    constexpr int pictures = 4;
    for (int i = 0; i < pictures; ++i)
        ASSERT_TRUE(input->appendSampleBuffer(
            *SampleBuffer::makeVideo(colouredPicture(i), MediaTime::make(i, 30), MediaTime::make(1, 30))));
    input->markAsFinished();
    dispatch::Semaphore finished;
    writer->finishWriting([&finished] { finished.signal(); });
    // The finish cannot end before the pool is released; this gives it its turn to start waiting first (were it
    // late, the test would prove nothing, but it could not fail wrongly).
    EXPECT_FALSE(finished.wait(0.1));
    held.release();
    ASSERT_TRUE(finished.wait(hangLimit));
    EXPECT_EQ(writer->status(), AssetWriter::Status::Completed) << writer->error().message;
    EXPECT_EQ(fixtures::indexesOf(fixtures::readVideoFrames(home() / "finished.mov")), range(pictures));
}

// A writer closed while its coders wait for a thread (a coder's thread that meets a full disk fails it, and
// every other thread of the pool may be waiting to hand packets on to it) waits for none of them, or nothing
// would ever free the pool; the pictures that wait for a coder go back to the camera at once.
TEST_F(AssetWriterTest, AWriterClosedWhileItsCodersWaitForAThreadDoesNotWaitForThem)
{
    HeldHighPriorityQueue held;
    std::filesystem::create_directories(home());
    const auto path = home() / "closed.mov";
    auto writer = *AssetWriter::create(path);
    auto input = addRealTimeJpegInput(*writer);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());
    const int coders = std::max(int(std::thread::hardware_concurrency()), 3) - 1;
    std::vector<std::weak_ptr<PixelBuffer>> waiting;
    for (int i = 0; i < coders + 2; ++i) {
        auto picture = colouredPicture(i);
        if (i >= coders)
            waiting.push_back(picture);
        ASSERT_TRUE(input->appendSampleBuffer(
            *SampleBuffer::makeVideo(picture, MediaTime::make(i, 30), MediaTime::make(1, 30))));
    }

    // On a thread of its own, so that a close that waits fails the test instead of hanging it.
    dispatch::Semaphore closed;
    std::thread closing([&] {
        writer->cancelWriting();
        closed.signal();
    });
    EXPECT_TRUE(closed.wait(hangLimit));
    for (const auto& picture : waiting)
        EXPECT_TRUE(picture.expired());
    held.release();
    closing.join();
    EXPECT_EQ(writer->status(), AssetWriter::Status::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A picture of other proportions than the movie's, with "aspect fill" asked, is scaled alike both ways to cover the
// movie and its middle kept, never squeezed: whether coded on its own or several at once, from BGRA or 4:2:0 and
// whichever way it overhangs. Its checked pattern of squares, read back, lies where that scaling puts it.
TEST_F(AssetWriterTest, AspectFillKeepsThePicturesProportionsAndItsMiddle)
{
    struct Case {
        const char* name;
        PixelFormat format;
        bool realTime;
        int width, height;   // the picture's; the movie is 180 x 320
    };
    constexpr int movieWidth = 180, movieHeight = 320, tile = 20;
    std::filesystem::create_directories(home());
    for (const Case& c : std::initializer_list<Case>{
             {"a 3:4 BGRA picture, coded several at once", PixelFormat::BGRA32, true, 300, 400},
             {"a 3:4 4:2:0 picture, coded several at once", PixelFormat::BiPlanar420FullRange, true, 300, 400},
             {"a 3:4 4:2:0 picture, coded one at a time", PixelFormat::BiPlanar420VideoRange, false, 300, 400},
             {"a picture too tall for the movie", PixelFormat::BGRA32, false, 120, 320},
         }) {
        SCOPED_TRACE(c.name);
        // Squares of `tile` pixels, bright where the sum of their column and row is odd.
        const auto bright = [](double x, double y) {
            return (int(std::floor(x / tile)) + int(std::floor(y / tile))) & 1;
        };
        auto picture = PixelBuffer::create(c.width, c.height, c.format);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t level = bright(x + 0.5, y + 0.5) ? 220 : 40;
                if (c.format == PixelFormat::BGRA32)
                    std::memset(picture->baseAddress() + size_t(y) * picture->bytesPerRow() + size_t(x) * 4, level, 3);
                else
                    picture->baseAddressOfPlane(0)[size_t(y) * picture->bytesPerRowOfPlane(0) + size_t(x)] = level;
            }
        if (c.format != PixelFormat::BGRA32)
            for (int y = 0; y < picture->heightOfPlane(1); ++y)
                std::memset(picture->baseAddressOfPlane(1) + size_t(y) * picture->bytesPerRowOfPlane(1), 128,
                            size_t(picture->widthOfPlane(1)) * 2);
        const auto path = home() / (std::string(c.name) + ".mov");
        auto writer = *AssetWriter::create(path);
        VideoSettings settings{VideoCodec::JPEG, movieWidth, movieHeight};
        settings.quality = 0.9;
        settings.scalingMode = VideoScalingMode::ResizeAspectFill;
        auto input = AssetWriterInput::createVideo(settings);
        input->setExpectsMediaDataInRealTime(c.realTime);
        writer->addInput(input);
        ASSERT_TRUE(writer->startWriting());
        writer->startSessionAtSourceTime(MediaTime::zero());
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return input->isReadyForMoreMediaData(); }));
        ASSERT_TRUE(
            input->appendSampleBuffer(*SampleBuffer::makeVideo(picture, MediaTime::zero(), MediaTime::make(1, 30))));
        input->markAsFinished();
        ASSERT_EQ(fixtures::finishAndWait(*writer), AssetWriter::Status::Completed) << writer->error().message;

        auto asset = Asset::create(path);
        auto reader = AssetReader::create(asset);
        ASSERT_TRUE(reader.ok());
        auto output = AssetReaderTrackOutput::createVideo(asset->tracksWithMediaType(MediaType::Video).at(0));
        (*reader)->addOutput(output);
        ASSERT_TRUE((*reader)->startReading());
        const auto read = output->copyNextSampleBuffer();
        ASSERT_TRUE(read && read->imageBuffer());
        const PixelBuffer& frame = *read->imageBuffer();
        ASSERT_EQ(frame.width(), movieWidth);
        ASSERT_EQ(frame.height(), movieHeight);
        // The movie shows the picture's middle at one scale both ways: the one that covers the movie.
        const double scale = std::max(double(movieWidth) / c.width, double(movieHeight) / c.height);
        const double left = (c.width - movieWidth / scale) / 2, top = (c.height - movieHeight / scale) / 2;
        int checked = 0, wrong = 0;
        for (int y = 2; y < movieHeight; y += 5)
            for (int x = 2; x < movieWidth; x += 5) {
                const double px = left + (x + 0.5) / scale, py = top + (y + 0.5) / scale;
                // Away from the squares' edges, where scaling blends them.
                const auto nearEdge = [](double at) { return std::abs(at - std::round(at / tile) * tile) < 4; };
                if (nearEdge(px) || nearEdge(py))
                    continue;
                ++checked;
                const uint32_t pixel = frame.bgraPixel(x, y);
                wrong += ((pixel >> 8 & 0xff) > 130) != bool(bright(px, py));
            }
        EXPECT_GT(checked, 500);
        EXPECT_EQ(wrong, 0);
    }
}

// A movie written and finished after the global pool has shut down (as the quit's last steps may): its finish,
// which the pool drops, runs all the same, and the writer's caller gets the whole movie instead of waiting for
// ever. The pool shuts down once per process, so this runs in a process of its own, ended by its alarm if stuck.
TEST(AssetWriterShutDown, AMovieFinishedAfterThePoolShutDownIsWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(unsigned(hangLimit));
            dispatch::shutDownGlobalQueues();
            std::string folder = (std::filesystem::temp_directory_path() / "zentrix-writer-XXXXXX").string();
            if (!::mkdtemp(folder.data()))
                std::_Exit(2);
            const auto path = fixtures::writeMovie(std::filesystem::path(folder) / "movie.mov", {.frames = 5});
            const bool whole = fixtures::readVideoFrames(path).size() == 5;
            std::filesystem::remove_all(folder);
            std::_Exit(whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}
