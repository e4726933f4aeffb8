// Times a 10-second 1080p H.264 movie with stereo AAC read by LumioMovie, drawn through the brightness kernel (what
// `eq=brightness` computes) and written by LumioMovieWriter (H.264 at the encoder's defaults, AAC 64 kbit/s),
// against ffmpeg decoding, applying `eq` and re-encoding with the same settings, in one run. The time is split into
// its steps by timing each one alone: decode, upload, draw, read-back and encode (read-back is what the whole
// conversion leaves over). Wall and processor time are printed for each side; so that the encoders are compared
// like with like, ffmpeg also runs without encoding (its encoder's share) and with its frames taken through BGRA
// as ours are (decoded to BGRA for the GPU, BGRA to 4:2:0 for the encoder; the same libx264 defaults and threads).
// Usage: lumio_movie_conversion_bench [seconds]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/MachineLoad.h"
#include "bench/MovieBenchSupport.h"
#include "bench/ProcessorTime.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovie.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieDelegate.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

using namespace moviebench;

namespace {

// Uploading alone: one decoded-size frame, as often as the movie has frames.
double timeUpload(int frames)
{
    auto buffer = av::PixelBuffer::create(width, height, av::PixelFormat::BGRA32);
    buffer->fill(10, 20, 30, 255);
    double seconds = 0;
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        GLTextureName texture;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            lumioUploadPixelBuffer(*buffer, texture);
            glFinish();
        }
        seconds = secondsSince(start);
    });
    return seconds;
}

class FailureReport : public LumioMovieDelegate {
public:
    void cancelConvert(LumioMovie&, const Error& error) override
    {
        std::fprintf(stderr, "reading failed: %s\n", error.message.c_str());
        std::exit(1);
    }
};

double timeConversion(const std::filesystem::path& movie, const std::filesystem::path& output)
{
    std::filesystem::remove(output);
    const Clock::time_point start = Clock::now();
    auto source = makeLumio<LumioMovie>(movie);
    auto report = std::make_shared<FailureReport>();
    source->setDelegate(report);
    auto filter = brightnessKernel();
    auto writer = makeLumio<LumioMovieWriter>(output, Size{double(width), double(height)});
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
    const std::filesystem::path folder = freshFolder("lumio_movie_conversion_bench");
    const auto input = folder / "in.mov", ours = folder / "lumio.mov", theirs = folder / "ffmpeg.mov",
               encoded = folder / "encoded.mov";
    if (!makeInputMovie(input, seconds))
        return 1;

    int frames = 0;
    const double decode = timeDecode(input, frames);
    const double upload = timeUpload(frames);
    const double readProcessorStart = processorSeconds(RUSAGE_SELF);
    const double read = timeRead(input);
    const double readProcessor = processorSeconds(RUSAGE_SELF) - readProcessorStart;
    const double encode = timeEncode(encoded, frames, double(frames) / frameRate,
                                     av::AudioSettings{av::AudioFormat::AAC, 44100, 2, 64000});
    const double ourProcessorStart = processorSeconds(RUSAGE_SELF);
    const double conversion = timeConversion(input, ours);
    const double ourProcessor = processorSeconds(RUSAGE_SELF) - ourProcessorStart;

    struct Peer {
        double wall;
        double processor;
    };
    // One ffmpeg run with these video filters and this output; a failure ends the benchmark.
    auto ffmpegRun = [&](const std::string& filters, const std::string& output) {
        const double processorStart = processorSeconds(RUSAGE_CHILDREN);
        const Clock::time_point start = Clock::now();
        if (!run("ffmpeg -y -i '" + input.string() + "' -vf " + filters + " " + output)) {
            std::fprintf(stderr, "ffmpeg could not convert the movie (%s)\n", filters.c_str());
            std::exit(1);
        }
        return Peer{secondsSince(start), processorSeconds(RUSAGE_CHILDREN) - processorStart};
    };
    const std::string encoding = "-c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 64k -ac 2 '" + theirs.string() + "'";
    const Peer ffmpeg = ffmpegRun("eq=brightness=0.1", encoding);
    const Peer notEncoding = ffmpegRun("eq=brightness=0.1", "-c:a aac -b:a 64k -ac 2 -f null -");
    const Peer throughBGRA = ffmpegRun("eq=brightness=0.1,format=bgra", encoding);
    std::filesystem::remove_all(folder);

    constexpr double aim = 1.3;
    const double draw = std::max(0.0, read - decode - upload);
    const double readBack = std::max(0.0, conversion - read - encode);
    const double ratio = conversion / ffmpeg.wall;
    std::printf("%d frames of %dx%d with stereo AAC (%d s)\n", frames, width, height, seconds);
    std::printf("lumio   %6.2f s  %6.1f frames/s  %.2f x ffmpeg's time (aim <= %.2f; load %.1f)%s\n", conversion,
                frames / conversion, ratio, aim, machineLoad(), ratio <= aim ? "" : "  MISSED");
    std::printf("ffmpeg  %6.2f s  %6.1f frames/s  (decode, eq, libx264 and AAC re-encode)\n", ffmpeg.wall,
                frames / ffmpeg.wall);
    std::printf("processor time: lumio %.2f s, ffmpeg %.2f s, %.2f x ffmpeg's\n", ourProcessor, ffmpeg.processor,
                ourProcessor / ffmpeg.processor);
    std::printf(
        "lumio's steps, each timed alone: decode %.2f s, upload %.2f s, draw %.2f s, read-back %.2f s, encode %.2f s\n",
        decode, upload, draw, readBack, encode);
    std::printf("encoding alone, processor time: lumio %.2f s (the conversion less decode, upload and draw: "
                "read-back, BGRA to 4:2:0, libx264), ffmpeg %.2f s (less its run without encoding: libx264)\n",
                ourProcessor - readProcessor, ffmpeg.processor - notEncoding.processor);
    std::printf("ffmpeg through BGRA as lumio (eq, to BGRA, to 4:2:0, libx264): %.2f s, processor %.2f s; "
                "lumio %.2f x its time, %.2f x its processor time\n",
                throughBGRA.wall, throughBGRA.processor, conversion / throughBGRA.wall,
                ourProcessor / throughBGRA.processor);
    return 0;
}
