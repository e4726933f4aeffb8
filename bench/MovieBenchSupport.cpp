/*
 * Provides the shared steps of the movie benchmarks: an input movie made by the ffmpeg tool, and
 * three timers that each take a steady-clock start before building any objects, so setup counts in
 * the figure. timeDecode only pulls sample buffers; timeRead pushes the movie through the
 * brightness kernel into a target that waits for the GPU; timeEncode writes generated frames and
 * sound. timeRead and timeEncode block by spinning the main run loop until a completion flag is
 * set, so they must be called where that loop may be run.
 */
#include "bench/MovieBenchSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Core/LumioSinkInput.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovie.h"

namespace moviebench {

namespace {

// Waits for the GPU after each frame, so drawing is timed where it happens.
class FinishingTarget : public LumioSinkInput {
public:
    // glFinish blocks until the GPU has done every queued command, so each frame's drawing falls
    // inside timeRead's measured span rather than after it returns.
    void newFrameReadyAtTime(const MediaTime&, int) override { glFinish(); }
    void setInputTexture(GLuint, int) override {}
    void endProcessing() override { m_ended = true; }
    // Atomic so that timeRead's run-loop check reads it soundly even if endProcessing is called
    // from another thread.
    std::atomic<bool> m_ended{false};
};

}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The shell's output is dropped, so a failing command leaves only the false result.
bool run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

std::filesystem::path freshFolder(const std::string& name)
{
    // The process id keeps concurrent processes apart: name "enc" in process 4242 gives enc-4242
    // in the temporary folder; two calls with one name in the same process share a folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id left; these overloads throw
    // std::filesystem::filesystem_error on failure.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

bool makeInputMovie(const std::filesystem::path& path, int seconds)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // -t cuts both generated inputs to the same length: 10 seconds at 30 per second gives 300
    // frames. The path is quoted for the shell.
    if (run("ffmpeg -y -f lavfi -i testsrc2=size=" + size + ":rate=" + std::to_string(frameRate)
            + " -f lavfi -i sine=frequency=440:sample_rate=44100 -t " + std::to_string(seconds)
            + " -ac 2 -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k '" + path.string() + "'"))
        return true;
    std::fprintf(stderr, "ffmpeg could not make the input movie: is ffmpeg installed?\n");
    return false;
}

std::shared_ptr<LumioBrightnessFilter> brightnessKernel()
{
    auto filter = makeLumio<LumioBrightnessFilter>();
    filter->setBrightness(0.1);
    return filter;
}

double timeDecode(const std::filesystem::path& movie, int& frames, std::vector<int16_t>* sound)
{
    const Clock::time_point start = Clock::now();
    auto asset = av::Asset::create(movie);
    auto reader = av::AssetReader::create(asset);
    // The movie must have a video and an audio track; the first of each is read.
    auto video = av::AssetReaderTrackOutput::createVideo(asset->tracksWithMediaType(av::MediaType::Video).front());
    auto audio = av::AssetReaderTrackOutput::createAudio(asset->tracksWithMediaType(av::MediaType::Audio).front());
    (*reader)->addOutput(video);
    (*reader)->addOutput(audio);
    (*reader)->startReading();
    // Reset here, so the caller's value is overwritten, not added to.
    frames = 0;
    while (video->copyNextSampleBuffer())
        ++frames;
    // Audio buffers are decoded and timed even when no sound is asked for; only the copy is
    // skipped.
    while (auto buffer = audio->copyNextSampleBuffer()) {
        if (sound)
            sound->insert(sound->end(), buffer->audioBuffer()->samples.begin(), buffer->audioBuffer()->samples.end());
    }
    return secondsSince(start);
}

double timeRead(const std::filesystem::path& movie)
{
    const Clock::time_point start = Clock::now();
    auto source = makeLumio<LumioMovie>(movie);
    auto filter = brightnessKernel();
    auto end = std::make_shared<FinishingTarget>();
    source->addTarget(filter);
    filter->addTarget(end);
    source->startProcessing();
    // The end of the pipeline is known only through FinishingTarget's flag, so the main loop is
    // spun until it is set.
    dispatch::RunLoop::main().runUntil([&] { return end->m_ended.load(); }, -1);
    return secondsSince(start);
}

double timeEncode(const std::filesystem::path& output, int64_t frames, double seconds,
                  std::optional<av::AudioSettings> audioSettings)
{
    // Done before the clock starts, so removing an old output is not timed.
    std::filesystem::remove(output);
    const Clock::time_point start = Clock::now();
    auto writer = av::AssetWriter::create(output);
    auto video = av::AssetWriterInput::createVideo({av::VideoCodec::H264, width, height});
    auto adaptor = av::AssetWriterInputPixelBufferAdaptor::create(video);
    auto audio = av::AssetWriterInput::createAudio(audioSettings);
    (*writer)->addInput(video);
    (*writer)->addInput(audio);
    (*writer)->startWriting();
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    // One buffer is refilled for every frame, so no per-frame allocation is timed.
    auto buffer = adaptor->pixelBufferPool()->createPixelBuffer();
    for (int64_t i = 0; i < frames; ++i) {
        // The casts wrap: frame 300 fills 44 and 88.
        buffer->fill(uint8_t(i), uint8_t(2 * i), 128, 255);
        // Spread evenly over `seconds`: with 10 seconds and 300 frames, frame 150 lands at 5.0 s,
        // on a 600 timescale.
        adaptor->appendPixelBuffer(*buffer, MediaTime::makeWithSeconds(seconds * double(i) / double(frames), 600));
    }
    // Steps of 1024 stereo frames, 2048 interleaved samples; 10 seconds is 441000 frames, so 431
    // buffers, the last running past the end.
    for (int64_t at = 0; at < int64_t(seconds * 44100); at += 1024) {
        auto samples = std::make_shared<av::AudioBuffer>();
        samples->channels = 2;
        samples->sampleRate = 44100;
        // A constant level per buffer: at 3072 every sample is 72.
        samples->samples.assign(2048, int16_t(at % 3000));
        audio->appendSampleBuffer(*av::SampleBuffer::makeAudio(samples, MediaTime::make(at, 44100)));
    }
    // Both inputs are finished before finishWriting, whose callback sets `done` for the loop
    // below.
    video->markAsFinished();
    audio->markAsFinished();
    std::atomic<bool> done{false};
    (*writer)->finishWriting([&] { done = true; });
    dispatch::RunLoop::main().runUntil([&] { return done.load(); }, -1);
    return secondsSince(start);
}

}
