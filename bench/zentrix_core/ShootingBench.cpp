// Continuous shooting with no delay on the simulated default phone at 12 MP: photos stored per second through
// the shooting run, the camera's photo pipeline, the photo path and the photo store, against the machine's true
// limit for the per-photo work (encode a prepared picture with its metadata, store it) on all cores with buffers
// reused as a pipeline reuses them, measured in the same run, and against the rate the camera's format delivers
// frames at (each photo is a sensor frame of its own, so no burst passes it). Prints the rates, their ratios, how
// long each photo waited between its capture and its processing (its "time" stamp), the peak memory and the photo
// buffers allocated, and whether any captured photo was lost or stored out of order; the exit status is non-zero
// when one was, or when the limit's own work fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/PhotoPipeline.h"
#include "platform/av/capture/StillPhotoEncoder.h"
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/av/simulation/SceneRenderer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/PhotoCaptureProcessor.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"
#include "src/Classes/Keys.h"

namespace {

constexpr int width = 4032;
constexpr int height = 3024;
const double seconds = benchSmoke() ? 0.5 : 10;

double wallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct BenchHost : ShootingRunHost, PhotoCaptureClient {
    av::PhotoOutput* output = nullptr;
    std::shared_ptr<PhotoCaptureProcessor> photos;
    std::atomic<int64_t> stored{0};
    // Main thread: when each photo was asked for, on the wall clock. In a burst the next photo is asked for from
    // the report of the last one's capture, so each request after the first is also when the one before it was
    // reported captured.
    std::vector<double> requested;

    bool requestPhoto() override
    {
        // The photo is the sensor's frame at or after the request, so its capture is no earlier than this.
        requested.push_back(wallClock());
        photos->capturePhoto(*output);
        return true;
    }
    bool isAppActive() const override { return true; }
    bool cameraReady() const override { return true; }
    void setupCameraOrientation() override {}
    bool cameraSwitchWaiting() const override { return false; }
    void runCameraSwitch() override {}
    bool photoInFlight() const override { return false; }
    bool cameraSwitchRunning() const override { return false; }
    bool runGoesOnAfterCameraSwitch() const override { return false; }
    int64_t savedPhotosCount() const override { return 0; }
    int64_t photosOnTheirWay() const override { return photos ? photos->photosOnTheirWay() : 0; }
    void openNewPhotoGroup() override { PhotoManager::instance().setAddGroupFlag(true); }
    void joinNewestPhotoGroup() override {}
    bool canStartCapture() const override { return true; }
    std::optional<DiskSpace> diskSpace() const override { return std::nullopt; }
    bool startTurboRecordingIfSelected(TurboFramesAllowed) override { return false; }
    bool turboRecording() const override { return false; }
    void stopTurboRecordingIfRecording() override {}
    void runDidStart() override {}
    void shootingDidBegin() override {}
    void runDidStop(bool) override {}
    void showCountDownImage(const std::string&) override {}
    void addStealthModeView() override {}
    void removeStealthModeView() override {}
    void checkAndToggleFrontFlash(bool) override {}
    void updateStartStopButton() override {}
    void setFocusForShooting() override {}
    void updateCounters(int64_t) override {}
    void showPhotosLimitAlert(bool) override {}
    void showLowSpaceWarning() override {}
    void showOKAlert(const std::string& title, const std::string&) override
    {
        std::fprintf(stderr, "alert: %s\n", title.c_str());
    }
    void rebuildSession(std::function<void()>) override {}
    bool captureError() const override { return false; }
    void setCaptureError(bool) override {}
    void startAutoSave() override {}
    void logEvent(const std::string&, const plist::Dict&) override {}

    StillPhotoRequest stillPhotoRequest() const override
    {
        StillPhotoRequest request;
        request.supportedMaxPhotoDimensions = {{width, height}};
        request.resolutionWidth = width;
        return request;
    }
    bool waitsForScreenFlash() const override { return false; }
    std::optional<services::Location> taggingLocation() const override { return std::nullopt; }
    std::vector<std::shared_ptr<PhotoItem>> items;   // main thread
    void photoStored(const std::shared_ptr<PhotoItem>& item) override
    {
        ++stored;
        items.push_back(item);
    }
};

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Burst {
    double rate = 0;        // photos stored per second
    int64_t captured = 0;   // what the camera reported captured
    int64_t stored = 0;
    bool inOrder = false;
    // Seconds from the report of a photo's capture to its "time" stamp.
    double typicalWait = 0;   // the median
    double wait99 = 0;        // the 99th percentile
    double worstWait = 0;
    double formatRate = 0;   // frames a second of the camera's active format
    size_t bufferAllocations = 0;
};

Burst shootingRun()
{
    Burst burst;
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    av::CaptureSystem::instance().usePhoneModel("iPhone15,2");
    auto device = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    auto output = av::PhotoOutput::create();
    auto session = av::CaptureSession::create();
    session->beginConfiguration();
    session->addInput(av::CaptureDeviceInput::deviceInputWithDevice(device).value());
    session->addOutput(output);
    for (const auto& format : device->formats())
        if (format->dimensions() == av::Dimensions{width, height}) {
            if (auto configuration = av::DeviceConfiguration::lock(*device))
                device->setActiveFormat(format);
            break;
        }
    session->commitConfiguration();
    output->setMaxPhotoDimensions({width, height});
    session->startRunning();
    // A person's first tap comes after the camera has opened and set its photo buffers up.
    if (!dispatch::RunLoop::main().runUntil([&] { return output->picturePoolPrepared(); }, 60))
        std::fprintf(stderr, "warning: the photo buffers were not ready before the run\n");

    UserDefaults::standardUserDefaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    CaptureState state;
    BenchHost host;
    ShootingRun run(host, state);
    host.output = output.get();
    host.photos = PhotoCaptureProcessor::create(run, host, PhotoManager::instance());

    const double start = now();
    run.Stop();
    dispatch::RunLoop::main().runUntil([&] { return now() - start >= seconds; }, seconds + 5);
    run.Stop();
    host.photos->waitForStore(60);
    dispatch::RunLoop::main().drain();
    burst.captured = run.savedImagesCount();
    const double elapsed = now() - start;
    burst.stored = host.stored;
    burst.rate = double(burst.stored) / elapsed;
    burst.bufferAllocations = output->pictureBufferAllocations();
    // The store numbers photos as it takes them: the times the photo path stamped them with, in capture order,
    // must rise with the numbers.
    std::sort(host.items.begin(), host.items.end(), [](const auto& a, const auto& b) { return a->iden() < b->iden(); });
    std::vector<double> times;
    for (const auto& item : host.items)
        times.push_back(plist::Value(item->photoMetadata().value_or(plist::Dict{}))["time"].numberOr(0));
    burst.inOrder = std::is_sorted(times.begin(), times.end());
    std::vector<double> waits;
    for (size_t i = 0; i < times.size() && i + 1 < host.requested.size(); ++i)
        waits.push_back(times[i] - host.requested[i + 1]);
    std::sort(waits.begin(), waits.end());
    if (!waits.empty()) {
        burst.typicalWait = waits[waits.size() / 2];
        burst.wait99 = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
        burst.worstWait = waits.back();
    }
    const double frameSeconds = device->activeVideoMinFrameDuration().seconds();
    burst.formatRate = frameSeconds > 0 ? 1 / frameSeconds : 0;
    session->stopRunning();
    return burst;
}

// The per-photo work of the camera's pipeline and the photo path with nothing else on the machine's cores: each
// worker encodes a prepared picture (its own, reused as a pooled buffer is) with the photo's metadata and stores
// it. Photos stored per second; none when a photo cannot be encoded or stored.
std::optional<double> perPhotoWorkLimit()
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int64_t> done{0};
    std::atomic<bool> failed{false};
    const double start = now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            av::StillDescription still;
            still.model = "iPhone 14 Pro";
            still.orientation = ImageOrientation::Right;
            auto picture = av::PixelBuffer::create(width, height, av::PixelFormat::BGRA32);
            av::renderScene(*picture, {double(t), 0, av::DevicePosition::Back, {}, true});
            while (!failed && now() - start < seconds) {
                still.captureTime = wallClock();
                auto data = av::encodeProcessedPhoto(*picture, still, av::PhotoCodec::JPEG);
                if (!data) {
                    std::fprintf(stderr, "error: the limit's photo was not encoded: %s\n",
                                 data.error().message.c_str());
                    failed = true;
                    return;
                }
                auto stored = PhotoManager::instance().addPhoto(
                    *data, capturemetadata::metadata(wallClock(), std::nullopt), {}, {}, false);
                if (!stored) {
                    std::fprintf(stderr, "error: the limit's photo was not stored: %s\n",
                                 stored.error().message.c_str());
                    failed = true;
                    return;
                }
                ++done;
            }
        });
    for (auto& worker : workers)
        worker.join();
    if (failed)
        return std::nullopt;
    return double(done) / (now() - start);
}

// The process's peak resident memory so far, in MiB.
double peakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

}

int main()
{
    const BenchFolder home("zentrix-shooting-bench");
    setenv("ZENTRIX_HOME", home.path().c_str(), 1);
    dispatch::RunLoop::main().bindToCurrentThread();

    const Burst burst = shootingRun();
    const double peak = peakMemoryMiB();
    PhotoManager::instance().setAddGroupFlag(true);
    const std::optional<double> limit = perPhotoWorkLimit();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double pictureMiB = double(width) * height * 4 / (1 << 20);
    std::printf("continuous shooting, no delay, %dx%d: %.2f photos stored/s (aim >= 10) (%lld captured, %lld stored, "
                "%s)\n",
                width, height, burst.rate, static_cast<long long>(burst.captured), static_cast<long long>(burst.stored),
                burst.inOrder ? "in capture order" : "OUT OF ORDER");
    std::printf("capture to \"time\" stamp: median %.3f s, 99th percentile %.3f s, longest %.3f s (aim: every photo "
                "<= 0.5 s)\n",
                burst.typicalWait, burst.wait99, burst.worstWait);
    std::printf("peak memory %.0f MiB; photo picture buffers allocated %zu (%.1f MiB each, at most %d in flight)\n",
                peak, burst.bufferAllocations, pictureMiB, av::PhotoPipeline::defaultMaxInFlight());
    if (!limit) {
        std::fprintf(stderr, "error: the true limit could not be measured\n");
        return 1;
    }
    std::printf(
        "true limit, encode a prepared picture + metadata + store, buffers reused, on %u cores: %.2f photos/s\n", cores,
        *limit);
    std::printf("the format delivers %.0f frames/s and each photo is a frame of its own: the burst is %.2f of that\n",
                burst.formatRate, burst.rate / burst.formatRate);
    std::printf("photos lost: %lld\n", static_cast<long long>(burst.captured - burst.stored));
    const double ceiling = *limit > 0 ? std::min(1.0, burst.formatRate / *limit) : 1;
    if (*limit > 0)
        std::printf("ratio to the true limit: %.2f (aim >= 0.5)\n", burst.rate / *limit);
    else
        std::printf("ratio to the true limit: none, no limit photo finished in this short run\n");
    if (ceiling < 0.5)
        std::printf("the ratio to the true limit cannot pass %.2f here: the format's %.0f frames/s are below half the "
                    "limit's %.1f photos/s\n",
                    ceiling, burst.formatRate, *limit);
    if (burst.captured != burst.stored || !burst.inOrder) {
        std::fprintf(stderr, "error: captured photos were lost or stored out of order\n");
        return 1;
    }
    return 0;
}
