/*
 * Writes and reads back the test movies. writeMovie fills frame i with the flat colour of index i,
 * optionally adds a stereo tone in 1000-frame buffers, and waits for the writer through
 * finishAndWait. readVideoFrames decodes the centre pixel of each read frame back to an index with
 * indexFromPixel, the inverse of colourForIndex for indexes 0 to 63.
 */
#include "tests/av/media/MovieFixtures.h"

#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/support/HangLimit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fixtures {

// Three base-4 digits, each turned into one of the levels 32, 96, 160 or 224. For example, index 5
// gives red 96, green 96, blue 32. Index 64 and above repeat earlier colours.
void colourForIndex(int index, uint8_t& blue, uint8_t& green, uint8_t& red)
{
    red = uint8_t(32 + (index % 4) * 64);
    green = uint8_t(32 + (index / 4 % 4) * 64);
    blue = uint8_t(32 + (index / 16 % 4) * 64);
}

int indexFromPixel(uint32_t pixel)
{
    // Rounding to the nearest level lets a decoded channel drift by up to 31 and still decode. For
    // example, 100 gives round(68 / 64) = 1.
    auto level = [](int value) { return int(std::lround((value - 32) / 64.0)); };
    int red = level((pixel >> 16) & 0xff), green = level((pixel >> 8) & 0xff), blue = level(pixel & 0xff);
    // A channel far off any level gives a digit outside 0 to 3. For example, 0 gives lround(-0.5)
    // = -1.
    if (red < 0 || red > 3 || green < 0 || green > 3 || blue < 0 || blue > 3)
        return -1;
    return red + green * 4 + blue * 16;
}

int16_t toneSample(int64_t frame, int channel)
{
    double frequency = channel == 0 ? 440 : 660;
    // A 440 Hz tone on channel 0 and 660 Hz on channel 1, at amplitude 8000.
    return int16_t(std::lround(8000 * std::sin(2 * M_PI * frequency * double(frame) / audioSampleRate)));
}

av::AssetWriter::Status finishAndWait(av::AssetWriter& writer)
{
    dispatch::Semaphore done;
    writer.finishWriting([&done] { done.signal(); });
    // On timeout the expectation fails, but the writer's status is still returned.
    EXPECT_TRUE(done.wait(hangLimit));
    return writer.status();
}

std::filesystem::path writeMovie(const std::filesystem::path& path, const MovieOptions& options)
{
    auto writer = av::AssetWriter::create(path);
    EXPECT_TRUE(writer.ok()) << (writer.ok() ? "" : writer.error().message);
    // If the writer cannot be created, the path is returned with no file written.
    if (!writer)
        return path;
    av::VideoSettings settings{options.codec, options.width, options.height};
    // Only Motion-JPEG gets an explicit quality of 0.6.
    settings.quality = options.codec == av::VideoCodec::JPEG ? 0.6 : -1;
    auto video = av::AssetWriterInput::createVideo(settings);
    video->setTransform(options.transform);
    video->setMediaTimeScale(options.trackTimescale);
    auto adaptor = av::AssetWriterInputPixelBufferAdaptor::create(video);
    (*writer)->addInput(video);
    std::shared_ptr<av::AssetWriterInput> audio;
    if (options.withAudio) {
        audio = av::AssetWriterInput::createAudio(options.audio);
        (*writer)->addInput(audio);
    }
    (*writer)->setMovieFragmentInterval(options.fragmentInterval);
    (*writer)->setMetadata(options.metadata);
    // Writing must start before the session starts and before any frame is appended.
    EXPECT_TRUE((*writer)->startWriting());
    (*writer)->startSessionAtSourceTime(MediaTime::zero());

    auto pool = adaptor->pixelBufferPool();
    for (int i = 0; i < options.frames; ++i) {
        auto buffer = pool->createPixelBuffer();
        uint8_t blue, green, red;
        colourForIndex(options.firstIndex + i, blue, green, red);
        buffer->fill(blue, green, red, 255);
        // Frame i's time is i / fps seconds at timescale 600. For example, frame 3 at 10 fps is
        // 0.3 s, which is 180/600.
        MediaTime time = MediaTime::makeWithSeconds(i / options.framesPerSecond, 600);
        EXPECT_TRUE(adaptor->appendPixelBuffer(*buffer, time)) << "frame " << i;
    }
    if (audio) {
        double seconds = options.audioSeconds > 0 ? options.audioSeconds : options.frames / options.framesPerSecond;
        int64_t total = std::llround(seconds * audioSampleRate);
        // A buffer holds 1000 interleaved stereo frames, and the last one holds what remains. One
        // second is 44100 frames, so 45 buffers, the last with 100.
        for (int64_t start = 0; start < total; start += 1000) {
            auto buffer = std::make_shared<av::AudioBuffer>();
            buffer->sampleRate = audioSampleRate;
            buffer->channels = 2;
            for (int64_t frame = start; frame < std::min<int64_t>(total, start + 1000); ++frame) {
                buffer->samples.push_back(toneSample(frame, 0));
                buffer->samples.push_back(toneSample(frame, 1));
            }
            auto sample = av::SampleBuffer::makeAudio(buffer, MediaTime::make(start, audioSampleRate));
            EXPECT_TRUE(audio->appendSampleBuffer(*sample));
        }
        audio->markAsFinished();
    }
    video->markAsFinished();
    (*writer)->endSessionAtSourceTime(MediaTime::makeWithSeconds(options.frames / options.framesPerSecond, 600));
    EXPECT_EQ(finishAndWait(**writer), av::AssetWriter::Status::Completed) << (*writer)->error().message;
    return path;
}

std::vector<ReadFrame> readVideoFrames(const std::filesystem::path& path, const MediaTimeRange& range,
                                       av::AssetReader::Status* status)
{
    std::vector<ReadFrame> frames;
    auto asset = av::Asset::create(path);
    auto reader = av::AssetReader::create(asset);
    EXPECT_TRUE(reader.ok());
    if (!reader)
        return frames;
    auto tracks = asset->tracksWithMediaType(av::MediaType::Video);
    EXPECT_FALSE(tracks.empty());
    if (tracks.empty())
        return frames;
    auto output = av::AssetReaderTrackOutput::createVideo(tracks[0]);
    (*reader)->addOutput(output);
    (*reader)->setTimeRange(range);
    EXPECT_TRUE((*reader)->startReading());
    // Reads until the output returns no sample.
    while (auto sample = output->copyNextSampleBuffer()) {
        const auto& image = *sample->imageBuffer();
        frames.push_back(
            {sample->presentationTime(), indexFromPixel(image.bgraPixel(image.width() / 2, image.height() / 2))});
    }
    // With `status` given, the caller judges how reading ended. Otherwise anything but Completed
    // fails the test.
    if (status)
        *status = (*reader)->status();
    else
        EXPECT_EQ((*reader)->status(), av::AssetReader::Status::Completed) << (*reader)->error().message;
    return frames;
}

std::vector<int> indexesOf(const std::vector<ReadFrame>& frames)
{
    std::vector<int> indexes;
    for (const auto& frame : frames)
        indexes.push_back(frame.index);
    return indexes;
}

}
