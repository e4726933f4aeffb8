// Turbo recording on the real clock: 10 s from the simulated camera of an iPhone 14 Pro Max at 1280x720@240,
// 1920x1080@120 and 4032x3024@30 through the Turbo recorder. Prints, for each, the frames the camera made, the
// frames delivered to the recorder, written to the movie and dropped, by reason (dropped by the output as late,
// for want of a sensor buffer, or not read out by the sensor in time, or refused by the writer), the recorder's time
// per frame on the capture queue and the frames written a second, next to the aims: no frame dropped at 720p and 1080p,
// at least 20 written a second at 12 MP. Beside them, like with like: the rate at which the recorder's Motion-JPEG
// writer codes the same frames of the scene, appended from memory as fast as it takes them, and the rate at which the
// ffmpeg tool codes them (fed through a pipe, at the same quality, quantiser scale 5, with its own threads), in one
// run, with the machine's load. Exits non-zero when ffmpeg or our writer fails.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/av/simulation/SceneRenderer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const double recordSeconds = benchSmoke() ? 0.5 : 10;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Stands between the output and the recorder: counts what the output hands on and drops, and times the recorder.
class CountingDelegate : public av::VideoDataOutputDelegate {
public:
    explicit CountingDelegate(std::shared_ptr<ZTCaptureManager> recorder) : m_recorder(std::move(recorder)) {}

    void captureOutputDidOutputSampleBuffer(av::VideoDataOutput& output,
                                            const std::shared_ptr<av::SampleBuffer>& sample,
                                            av::CaptureConnection& connection) override
    {
        const auto start = Clock::now();
        m_recorder->captureOutputDidOutputSampleBuffer(output, sample, connection);
        nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        ++delivered;
    }
    void captureOutputDidDropSampleBuffer(av::VideoDataOutput& output, const std::shared_ptr<av::SampleBuffer>& sample,
                                          av::CaptureConnection& connection) override
    {
        m_recorder->captureOutputDidDropSampleBuffer(output, sample, connection);
    }

    std::atomic<int64_t> delivered{0};
    std::atomic<int64_t> nanoseconds{0};

private:
    std::shared_ptr<ZTCaptureManager> m_recorder;
};

class FinishWatcher : public ZTCaptureManagerDelegate {
public:
    void captureManagerDidFinishRecordingAtPath(const std::string&) override { finished = true; }
    std::atomic<bool> finished{false};
};

// Portrait frames of the scene, a quarter second apart.
std::vector<std::shared_ptr<av::PixelBuffer>> sceneFrames(int width, int height)
{
    std::vector<std::shared_ptr<av::PixelBuffer>> frames;
    for (int i = 0; i < 4; ++i) {
        auto portrait = av::PixelBuffer::create(width, height, av::PixelFormat::BGRA32);
        av::SceneFrame scene;
        scene.time = i * 0.25;
        scene.frameNumber = i;
        av::renderScene(*portrait, scene, ImageOrientation::Right);
        frames.push_back(portrait);
    }
    return frames;
}

// Frames per second at which the recorder's writer (a real-time Motion-JPEG input, as the recorder sets it up)
// codes and writes `count` of the frames into a movie, each appended as soon as it takes one; 0 when it fails.
double writerRate(const std::vector<std::shared_ptr<av::PixelBuffer>>& frames, int count,
                  const std::filesystem::path& movie)
{
    auto writer = av::AssetWriter::create(movie, av::FileType::QuickTimeMovie);
    if (!writer)
        return 0;
    av::VideoSettings settings;
    settings.codec = av::VideoCodec::JPEG;
    settings.width = frames.front()->width();
    settings.height = frames.front()->height();
    settings.quality = 0.6;
    auto input = av::AssetWriterInput::createVideo(settings);
    input->setExpectsMediaDataInRealTime(true);
    (*writer)->addInput(input);
    const auto start = Clock::now();
    if (!(*writer)->startWriting())
        return 0;
    (*writer)->startSessionAtSourceTime(MediaTime::zero());
    for (int i = 0; i < count; ++i) {
        while (!input->isReadyForMoreMediaData() && (*writer)->status() == av::AssetWriter::Status::Writing)
            std::this_thread::yield();
        auto sample = av::SampleBuffer::makeVideo(frames[size_t(i) % frames.size()], MediaTime::make(i, 30),
                                                  MediaTime::make(1, 30));
        if (!input->appendSampleBuffer(*sample))
            return 0;
    }
    input->markAsFinished();
    std::atomic<bool> finished{false};
    (*writer)->finishWriting([&finished] { finished = true; });
    while (!finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seconds = since(start);
    std::error_code ignored;
    std::filesystem::remove(movie, ignored);
    return (*writer)->status() == av::AssetWriter::Status::Completed ? count / seconds : 0;
}

// Frames per second at which ffmpeg encodes `count` of the frames to Motion-JPEG, fed through a pipe.
double toolRate(const std::vector<std::shared_ptr<av::PixelBuffer>>& frames, int count)
{
    const int width = frames.front()->width(), height = frames.front()->height();
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s " + std::to_string(width) + "x"
        + std::to_string(height) + " -r 30 -i pipe:0 -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -f mov /dev/null";
    const auto start = Clock::now();
    FILE* tool = popen(command.c_str(), "w");
    if (!tool) {
        std::fprintf(stderr, "ffmpeg could not be started\n");
        std::exit(1);
    }
    for (int i = 0; i < count; ++i) {
        const av::PixelBuffer& frame = *frames[size_t(i) % frames.size()];
        for (int y = 0; y < frame.height(); ++y)
            std::fwrite(frame.baseAddress() + size_t(y) * frame.bytesPerRow(), 1, size_t(frame.width()) * 4, tool);
    }
    if (pclose(tool) != 0) {
        std::fprintf(stderr, "ffmpeg failed to encode the frames\n");
        std::exit(1);
    }
    return count / since(start);
}

// The machine's load over the last minute, as /proc/loadavg gives it.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string oneMinute;
    file >> oneMinute;
    return oneMinute.empty() ? "unknown" : oneMinute;
}

struct Setting {
    int64_t resolutionScale;
    const char* name;
};

}

int main()
{
    setenv("ZENTRIX_MACHINE", "iPhone15,3", 1);
    const BenchFolder folder("zentrix-turbo-bench");
    paths::setHome(folder.path());
    dispatch::RunLoop::main().bindToCurrentThread();
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    av::CaptureSystem::instance().usePhoneModel("iPhone15,3");

    std::printf("%.1f s of Turbo recording from the simulated camera (%u cores, load average %s)\n", recordSeconds,
                std::thread::hardware_concurrency(), loadAverage().c_str());
    std::printf("%-16s %7s %7s %9s %7s %7s %15s %8s %9s %10s %10s  %s\n", "setting", "wanted", "made", "delivered",
                "written", "dropped", "late/buf/rd/wr", "ms/frame", "written/s", "coding fps", "ffmpeg fps", "aim");
    bool peerFailed = false;
    bool writerFailed = false;
    std::vector<Setting> settings = {{0, "1280x720@240"}, {1, "1920x1080@120"}, {3, "4032x3024@30"}};
    if (benchSmoke())
        settings.resize(1);
    for (const Setting& setting : settings) {
        UserDefaults::standardUserDefaults().setInteger(setting.resolutionScale, keys::resolutionScale);
        auto recorder = ZTCaptureManager::create();
        recorder->deleteCurrentSessionData();
        auto watcher = std::make_shared<FinishWatcher>();
        recorder->setDelegate(watcher);
        auto device = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                       av::DevicePosition::Back);
        auto input = av::CaptureDeviceInput::deviceInputWithDevice(device);
        auto output = av::VideoDataOutput::create();
        auto counter = std::make_shared<CountingDelegate>(recorder);
        auto session = av::CaptureSession::create();
        session->beginConfiguration();
        session->addInput(*input);
        session->addOutput(output);
        session->commitConfiguration();
        output->setSampleBufferDelegate(counter, dispatch::globalQueue(dispatch::Priority::Background));
        output->connectionWithMediaType(av::MediaType::Video)->setVideoOrientation(av::VideoOrientation::Portrait);
        recorder->setVideoDataOutput(output);
        recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(device);
        const TurboExportSize size = recorder->getExportSizeForCurrentDeviceAndResolutionSetting();
        session->startRunning();
        recorder->startNewRecording();
        dispatch::RunLoop::main().runUntil([&] { return recorder->isRecording(); }, 10);

        const int64_t madeBefore = session->frameCount();
        const auto start = Clock::now();
        dispatch::RunLoop::main().runUntil([&] { return since(start) >= recordSeconds; }, recordSeconds + 1);
        recorder->stopRecording();
        const int64_t made = session->frameCount() - madeBefore;
        session->stopRunning();
        dispatch::RunLoop::main().runUntil([&] { return watcher->finished.load(); }, 120);

        const int64_t written = recorder->framesCount();
        const double perFrame =
            written > 0 ? double(counter->nanoseconds.load()) / 1e6 / double(counter->delivered.load()) : 0;
        const auto frames = sceneFrames(int(size.height), int(size.width));
        // A second of the format's frames each, enough to take the writer's start out of the figure.
        const int codedFrames = benchSmoke() ? 4 : int(size.fps);
        const double coding = writerRate(frames, codedFrames, folder.path() / "coding.mov");
        writerFailed = writerFailed || coding <= 0;
        const double tool = toolRate(frames, codedFrames);
        peerFailed = peerFailed || tool <= 0;
        const bool twelveMegapixels = size.width * size.height > 4000000;
        const double writtenRate = double(written) / recordSeconds;
        // Dropped while the recorder wrote, as it counts them: by the output (late, out of buffers, not read out by
        // the sensor), or refused by the writer.
        const TurboDroppedFrames dropped = recorder->droppedFrames();
        char reasons[64];
        std::snprintf(reasons, sizeof reasons, "%lld/%lld/%lld/%lld", (long long)dropped.late,
                      (long long)dropped.outOfBuffers, (long long)dropped.notReadOut,
                      (long long)dropped.refusedByWriter);
        char aim[64];
        if (twelveMegapixels)
            std::snprintf(aim, sizeof aim, ">= 20 written/s: %s", writtenRate >= 20 ? "met" : "MISSED");
        else
            std::snprintf(aim, sizeof aim, "no drops: %s", dropped.total() == 0 && written > 0 ? "met" : "MISSED");
        std::printf("%-16s %7lld %7lld %9lld %7lld %7lld %15s %8.2f %9.1f %10.1f %10.1f  %s\n", setting.name,
                    (long long)(recordSeconds * double(size.fps)), (long long)made,
                    (long long)counter->delivered.load(), (long long)written, (long long)dropped.total(), reasons,
                    perFrame, writtenRate, coding, tool, aim);
        std::fflush(stdout);
    }
    std::printf("load average (1 min) at the end: %s\n", loadAverage().c_str());
    if (peerFailed || writerFailed) {
        std::fprintf(stderr, "error: %s did not encode the frames\n", peerFailed ? "ffmpeg" : "our movie writer");
        return 1;
    }
    return 0;
}
