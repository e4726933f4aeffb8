// Times the video converter on a 10-second 1080p H.264 movie with stereo AAC sound, drawn through the brightness
// kernel (what `eq=brightness` computes), at half the length (rate2Pow -1, in-between frames blended in) and at
// double the length (rate2Pow 1), its sound stretched to follow, written as H.264 at the encoder's defaults with
// 16-bit PCM sound; against ffmpeg doing the same work (`eq`, at half the length `framerate` for the blended
// in-between frames, `setpts`, `atempo`) and encoding with the same settings, in one run. Each conversion's time is
// split into its steps by timing each one alone: decode, upload and draw (GL), encode and the stretcher; what the
// conversion leaves over is read-back, the blends and the hand-offs. The processor time of each side is printed
// too: on a shared machine it says how much work each did, where the wall times also say how much of the machine
// each got.
// Usage: mvlib_video_converter_bench [seconds]

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/MachineLoad.h"
#include "bench/MovieBenchSupport.h"
#include "bench/ProcessorTime.h"
#include "platform/av/media/asset/MovieFrameCount.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioBrightnessFilter.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVVideoConverter.h"

using namespace moviebench;

namespace {

// The stretcher alone, in the chunks the movie writer hands it (2048 stereo frames).
double timeStretch(const std::vector<int16_t>& sound, float rate)
{
    const Clock::time_point start = Clock::now();
    AudioTimeStretcher stretcher;
    stretcher.initialize();
    std::vector<int16_t> out(size_t(4096 * rate) + 2);
    for (size_t at = 0; at + 4096 <= sound.size(); at += 4096) {
        if (!stretcher.process(sound.data() + at, 4096, 2, 44100, rate, out.data())) {
            std::fprintf(stderr, "the stretcher failed\n");
            std::exit(1);
        }
    }
    return secondsSince(start);
}

// The rest of ffmpeg's video filters after `eq` (and, below 1, the encoder's time base) for what the converter writes
// at 2^rate2Pow: every frame kept at its time times the rate and,
// below 1, each later source frame preceded by the cross-fades towards it from the frame before (2^-rate2Pow
// frames per source frame, the in-between ones blended at their share of the step). ffmpeg's `framerate` blends
// those in-between frames (scene-change detection off); the fine time base, the encoder's too, keeps the shortened
// times exact.
std::string ffmpegRetiming(int rate2Pow)
{
    const float rate = std::ldexp(1.0f, rate2Pow);
    if (rate2Pow >= 0)
        return "setpts=" + std::to_string(rate) + "*PTS";
    const int subFrames = 1 << -rate2Pow;
    const std::string timeBase = "1/" + std::to_string(frameRate * subFrames * subFrames);
    return "framerate=fps=" + std::to_string(frameRate * subFrames) + ":scene=100,settb=" + timeBase
        + ",setpts=" + std::to_string(rate) + "*PTS -enc_time_base:v " + timeBase;
}

class EndReport : public MVConverterDelegate {
public:
    void converterEnded(MVConverter&, int result) override { m_result = result; }
    std::atomic<int> m_result{-1};
};

double timeConversion(const std::filesystem::path& movie, const std::filesystem::path& output, int rate2Pow)
{
    std::filesystem::remove(output);
    const Clock::time_point start = Clock::now();
    auto converter = MVVideoConverter::create();
    auto item = std::make_shared<MVConvertItem>();
    item->setSourceURL(movie);
    item->setTargetURL(output);
    item->setRate2Pow(rate2Pow);
    item->setEndPos(1);
    auto report = std::make_shared<EndReport>();
    converter->setConvertItem(item);
    converter->setDelegate(report);
    converter->setFilter(brightnessKernel());
    converter->start();
    dispatch::RunLoop::main().runUntil([&] { return report->m_result >= 0; }, -1);
    if (report->m_result != 0) {
        std::fprintf(stderr, "the conversion ended with %d\n", report->m_result.load());
        std::exit(1);
    }
    return secondsSince(start);
}

}

int main(int argc, char** argv)
{
    dispatch::RunLoop::main().bindToCurrentThread();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // The folder is also the converter's home, for its temporary files.
    const std::filesystem::path folder = freshFolder("mvlib_video_converter_bench");
    setenv("ZENTRIX_HOME", folder.c_str(), 1);
    const auto input = folder / "in.mov", ours = folder / "converted.mov", theirs = folder / "ffmpeg.mov",
               encoded = folder / "encoded.mov";
    if (!makeInputMovie(input, seconds))
        return 1;

    int frames = 0;
    std::vector<int16_t> sound;
    const double decode = timeDecode(input, frames, &sound);
    const double read = timeRead(input);
    std::printf("%d frames of %dx%d (%d s) with stereo AAC; one brightness kernel; H.264 (libx264 defaults) and PCM\n",
                frames, width, height, seconds);
    for (int rate2Pow : {-1, 1}) {
        const float rate = std::ldexp(1.0f, rate2Pow);
        const double ourProcessorStart = processorSeconds(RUSAGE_SELF);
        const double conversion = timeConversion(input, ours, rate2Pow);
        const double ourProcessor = processorSeconds(RUSAGE_SELF) - ourProcessorStart;
        const int64_t written = av::countVideoFrames(ours).valueOr(0);
        const double encode = timeEncode(encoded, written, seconds * rate, std::nullopt);
        const double stretch = timeStretch(sound, rate);

        const std::string speed = std::to_string(1 / rate).substr(0, 3);
        const double theirProcessorStart = processorSeconds(RUSAGE_CHILDREN);
        const Clock::time_point start = Clock::now();
        if (!run("ffmpeg -y -i '" + input.string() + "' -vf eq=brightness=0.1," + ffmpegRetiming(rate2Pow)
                 + " -af atempo=" + speed
                 + " -fps_mode passthrough -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le -ac 2 '" + theirs.string()
                 + "'")) {
            std::fprintf(stderr, "ffmpeg could not convert the movie\n");
            return 1;
        }
        const double ffmpeg = secondsSince(start);
        const double theirProcessor = processorSeconds(RUSAGE_CHILDREN) - theirProcessorStart;
        const int64_t theirFrames = av::countVideoFrames(theirs).valueOr(0);
        // ffmpeg's blending may add one frame at the end; more than that is not the same work.
        if (std::abs(written - theirFrames) > 1) {
            std::fprintf(stderr, "the converter wrote %lld frames and ffmpeg %lld: the two did not do the same work\n",
                         static_cast<long long>(written), static_cast<long long>(theirFrames));
            return 1;
        }

        const double gl = std::max(0.0, read - decode);
        const double rest = std::max(0.0, conversion - read - encode - stretch);
        std::printf("speed %s (rate2Pow %d, times x %.1f):\n", speed.c_str(), rate2Pow, double(rate));
        std::printf("  converter %6.2f s  %5lld frames written  %.2f x ffmpeg's time (aim <= 2.00; load %.1f)%s\n",
                    conversion, static_cast<long long>(written), conversion / ffmpeg, machineLoad(),
                    conversion / ffmpeg <= 2 ? "" : "  MISSED");
        std::printf(
            "  ffmpeg    %6.2f s  %5lld frames written  (eq, framerate's blends, setpts, atempo; libx264, PCM)\n",
            ffmpeg, static_cast<long long>(theirFrames));
        // Double speed blends an in-between frame for each source frame, as ffmpeg's framerate does: aim 1.5; 1.3 else.
        const double processorAim = rate2Pow < 0 ? 1.5 : 1.3;
        const double processorRatio = ourProcessor / theirProcessor;
        std::printf("  processor time: converter %.2f s, ffmpeg %.2f s, %.2f x ffmpeg's (aim <= %.2f; load %.1f)%s\n",
                    ourProcessor, theirProcessor, processorRatio, processorAim, machineLoad(),
                    processorRatio <= processorAim ? "" : "  MISSED");
        std::printf(
            "  steps, each timed alone: decode %.2f s, GL upload and draw %.2f s, encode %.2f s, stretcher %.2f s,"
            " read-back, blends and hand-offs %.2f s\n",
            decode, gl, encode, stretch, rest);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
