// Times a 10-second 1080p H.264 movie with stereo AAC read by LumioMovie, drawn through the brightness kernel (what
// `eq=brightness` computes) and written by LumioMovieWriter (H.264 at the encoder's defaults, AAC 64 kbit/s),
// against ffmpeg decoding, applying `eq` and re-encoding with the same settings, in one run. The time is split into
// its steps by timing each one alone: decode, upload, draw, read-back and encode (read-back is what the whole
// conversion leaves over).
// Usage: lumio_movie_conversion_bench [seconds]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/av/media/Asset.h"
#include "platform/av/media/AssetReader.h"
#include "platform/av/media/AssetWriter.h"
#include "platform/av/media/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/Lumio/LumioMovie.h"
#include "src/Classes/MVLib/Lumio/LumioMovieDelegate.h"
#include "src/Classes/MVLib/Lumio/LumioMovieWriter.h"
#include "src/Classes/MVLib/Lumio/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/LumioPixelBufferTexture.h"
#include "src/Classes/MVLib/Lumio/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/LumioSinkInput.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kRate = 30;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool run(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// Decoding alone: every video frame and audio buffer of the movie.
double timeDecode(const std::filesystem::path& movie, int& frames)
{
    const Clock::time_point start = Clock::now();
    auto asset = av::Asset::create(movie);
    auto reader = av::AssetReader::create(asset);
    auto video = av::AssetReaderTrackOutput::createVideo(asset->tracksWithMediaType(av::MediaType::Video).front());
    auto audio = av::AssetReaderTrackOutput::createAudio(asset->tracksWithMediaType(av::MediaType::Audio).front());
    (*reader)->addOutput(video);
    (*reader)->addOutput(audio);
    (*reader)->startReading();
    frames = 0;
    while (video->copyNextSampleBuffer())
        ++frames;
    while (audio->copyNextSampleBuffer()) {
    }
    return secondsSince(start);
}

// Uploading alone: one decoded-size frame, as often as the movie has frames.
double timeUpload(int frames)
{
    auto buffer = av::PixelBuffer::create(kWidth, kHeight, av::PixelFormat::BGRA32);
    buffer->fill(10, 20, 30, 255);
    double seconds = 0;
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        GLuint texture = 0;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            texture = lumioUploadPixelBuffer(*buffer, texture);
            glFinish();
        }
        seconds = secondsSince(start);
        glDeleteTextures(1, &texture);
    });
    return seconds;
}

// Encoding alone: the movie's frame count of 1080p frames, with its sound, into H.264 and AAC.
double timeEncode(const std::filesystem::path& output, int frames)
{
    std::filesystem::remove(output);
    const Clock::time_point start = Clock::now();
    auto writer = av::AssetWriter::create(output);
    auto video = av::AssetWriterInput::createVideo({av::VideoCodec::H264, kWidth, kHeight});
    auto adaptor = av::AssetWriterInputPixelBufferAdaptor::create(video);
    auto audio = av::AssetWriterInput::createAudio(av::AudioSettings{av::AudioFormat::AAC, 44100, 2, 64000});
    (*writer)->addInput(video);
    (*writer)->addInput(audio);
    (*writer)->startWriting();
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    auto buffer = adaptor->pixelBufferPool()->createPixelBuffer();
    for (int i = 0; i < frames; ++i) {
        buffer->fill(uint8_t(i), uint8_t(2 * i), 128, 255);
        adaptor->appendPixelBuffer(*buffer, MediaTime::make(i, kRate));
    }
    for (int start = 0; start < frames * 44100 / kRate; start += 1024) {
        auto samples = std::make_shared<av::AudioBuffer>();
        samples->channels = 2;
        samples->samples.assign(2048, int16_t(start % 3000));
        audio->appendSampleBuffer(*av::SampleBuffer::makeAudio(samples, MediaTime::make(start, 44100)));
    }
    video->markAsFinished();
    audio->markAsFinished();
    std::atomic<bool> done{false};
    (*writer)->finishWriting([&] { done = true; });
    dispatch::RunLoop::main().runUntil([&] { return done.load(); }, -1);
    return secondsSince(start);
}

// Waits for the GPU after each frame, so drawing is timed where it happens.
class FinishingTarget : public LumioSinkInput {
public:
    void newFrameReadyAtTime(const MediaTime&, int) override { glFinish(); }
    void setInputTexture(GLuint, int) override {}
    void endProcessing() override { m_ended = true; }
    std::atomic<bool> m_ended{false};
};

std::shared_ptr<LumioBrightnessFilter> colourKernel()
{
    auto filter = makeLumio<LumioBrightnessFilter>();
    filter->setBrightness(0.1);
    return filter;
}

// Decoding, upload and drawing: the movie read on its own through the kernel.
double timeRead(const std::filesystem::path& movie)
{
    const Clock::time_point start = Clock::now();
    auto source = makeLumio<LumioMovie>(movie);
    auto filter = colourKernel();
    auto end = std::make_shared<FinishingTarget>();
    source->addTarget(filter);
    filter->addTarget(end);
    source->startProcessing();
    dispatch::RunLoop::main().runUntil([&] { return end->m_ended.load(); }, -1);
    return secondsSince(start);
}

class FailureReport : public LumioMovieDelegate {
public:
    void cancelConvert(LumioMovie&, const Error& error) override { std::fprintf(stderr, "reading failed: %s\n", error.message.c_str()); std::exit(1); }
};

double timeConversion(const std::filesystem::path& movie, const std::filesystem::path& output)
{
    std::filesystem::remove(output);
    const Clock::time_point start = Clock::now();
    auto source = makeLumio<LumioMovie>(movie);
    auto report = std::make_shared<FailureReport>();
    source->setDelegate(report);
    auto filter = colourKernel();
    auto writer = makeLumio<LumioMovieWriter>(output, Size{kWidth, kHeight});
    writer->setStereoAudio(true);
    std::atomic<bool> ended{false}, finished{false};
    writer->setCompletionBlock([&] { ended = true; });
    source->addTarget(filter);
    filter->addTarget(writer);
    source->setAudioEncodingTarget(writer);
    source->enableSynchronizedEncodingUsingMovieWriter(writer);
    writer->startRecording();
    source->startProcessing();
    dispatch::RunLoop::main().runUntil([&] { return ended.load(); }, -1);
    writer->finishRecordingWithCompletionHandler([&] { finished = true; });
    dispatch::RunLoop::main().runUntil([&] { return finished.load(); }, -1);
    return secondsSince(start);
}

}

int main(int argc, char** argv)
{
    dispatch::RunLoop::main().bindToCurrentThread();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // A folder of its own: the benchmarks of other checkouts may run at the same time.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lumio_movie_conversion_bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto input = folder / "in.mov", ours = folder / "lumio.mov", theirs = folder / "ffmpeg.mov",
               encoded = folder / "encoded.mov";
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!run("ffmpeg -y -f lavfi -i testsrc2=size=" + size + ":rate=" + std::to_string(kRate) + " -f lavfi -i sine=frequency=440:sample_rate=44100 "
            "-t " + std::to_string(seconds) + " -ac 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k '" + input.string() + "'")) {
        std::fprintf(stderr, "ffmpeg could not make the input movie: is ffmpeg installed?\n");
        return 1;
    }

    int frames = 0;
    const double decode = timeDecode(input, frames);
    const double upload = timeUpload(frames);
    const double read = timeRead(input);
    const double encode = timeEncode(encoded, frames);
    const double conversion = timeConversion(input, ours);

    Clock::time_point start = Clock::now();
    if (!run("ffmpeg -y -i '" + input.string() + "' -vf eq=brightness=0.1 -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 64k -ac 2 '"
            + theirs.string() + "'")) {
        std::fprintf(stderr, "ffmpeg could not convert the movie\n");
        return 1;
    }
    const double ffmpeg = secondsSince(start);
    std::filesystem::remove_all(folder);

    const double draw = std::max(0.0, read - decode - upload);
    const double readBack = std::max(0.0, conversion - read - encode);
    std::printf("%d frames of %s with stereo AAC (%d s)\n", frames, size.c_str(), seconds);
    std::printf("lumio   %6.2f s  %6.1f frames/s  %.2f x ffmpeg's time\n", conversion, frames / conversion, conversion / ffmpeg);
    std::printf("ffmpeg  %6.2f s  %6.1f frames/s  (decode, eq, libx264 and AAC re-encode)\n", ffmpeg, frames / ffmpeg);
    std::printf("lumio's steps, each timed alone: decode %.2f s, upload %.2f s, draw %.2f s, read-back %.2f s, encode %.2f s\n",
        decode, upload, draw, readBack, encode);
    return 0;
}
