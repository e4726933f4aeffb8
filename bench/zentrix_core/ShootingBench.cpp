// Continuous shooting with no delay on the simulated default phone at 12 MP: photos stored per second through
// the shooting run, the camera's photo pipeline, the photo path and the photo store, against the machine's limit
// for the same per-photo work (render, encode, store) on all cores with nothing else. Prints both rates, their
// ratio, the peak memory, and whether any captured photo was lost or stored out of order.
#include <cstddef>
#include <cstdio>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "platform/av/capture/CaptureAuthorization.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureDeviceInput.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/StillPhotoEncoder.h"
#include "platform/av/simulation/SceneRenderer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/CaptureState.h"
#include "src/Classes/CaptureMetadata.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoCaptureProcessor.h"
#include "src/Classes/ShootingRun.h"

namespace {

constexpr int width = 4032;
constexpr int height = 3024;
const double seconds = benchSmoke() ? 0.5 : 10;

struct BenchHost : ShootingRunHost, PhotoCaptureClient {
    av::PhotoOutput* output = nullptr;
    std::shared_ptr<PhotoCaptureProcessor> photos;
    std::atomic<int64_t> stored{0};

    bool requestPhoto() override
    {
        photos->capturePhoto(*output);
        return true;
    }
    bool isAppActive() const override { return true; }
    void setupCameraOrientation() override {}
    bool cameraSwitchWaiting() const override { return false; }
    void runCameraSwitch() override {}
    bool cameraSwitchRunning() const override { return false; }
    int64_t savedPhotosCount() const override { return 0; }
    void openNewPhotoGroup() override { PhotoManager::instance().setAddGroupFlag(true); }
    std::optional<DiskSpace> diskSpace() const override { return std::nullopt; }
    bool startTurboRecordingIfSelected() override { return false; }
    void stopTurboRecordingIfRecording() override {}
    void runDidStart() override {}
    void shootingDidBegin() override {}
    void runDidStop(bool) override {}
    void showCountDownImage(const std::string&) override {}
    void addStealthModeView() override {}
    void removeStealthModeView() override {}
    void checkAndToggleFrontFlash(bool) override {}
    void setFocusForShooting() override {}
    void updateCounters(int64_t) override {}
    void showPhotosLimitAlert(bool) override {}
    void showLowSpaceWarning() override {}
    void showOKAlert(const std::string& title, const std::string&) override { std::fprintf(stderr, "alert: %s\n", title.c_str()); }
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

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Photos stored per second by a burst run; `captured` is what the camera reported captured.
double shootingRate(int64_t& captured, int64_t& stored, bool& inOrder)
{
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
            if (device->lockForConfiguration().ok()) {
                device->setActiveFormat(format);
                device->unlockForConfiguration();
            }
            break;
        }
    session->commitConfiguration();
    output->setMaxPhotoDimensions({width, height});
    session->startRunning();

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
    captured = run.savedImagesCount();
    const double elapsed = now() - start;
    stored = host.stored;
    // The store numbers photos as it takes them: the times the photo path stamped them with, in capture order,
    // must rise with the numbers.
    std::sort(host.items.begin(), host.items.end(), [](const auto& a, const auto& b) { return a->iden() < b->iden(); });
    std::vector<double> times;
    for (const auto& item : host.items)
        times.push_back(plist::Value(item->photoMetadata().value_or(plist::Dict{}))["time"].numberOr(0));
    inOrder = std::is_sorted(times.begin(), times.end());
    session->stopRunning();
    return double(stored) / elapsed;
}

// The same per-photo work as the camera's pipeline and the photo path (render the scene, encode the photo with
// its metadata, store it with its copies), on every core with nothing else: photos stored per second.
double perPhotoWorkLimit()
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int64_t> done{0};
    const double start = now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            av::StillDescription still;
            still.model = "iPhone 14 Pro";
            while (now() - start < seconds) {
                auto picture = av::PixelBuffer::create(width, height, av::PixelFormat::BGRA32);
                av::renderScene(*picture, {});
                auto data = av::encodeProcessedPhoto(*picture, still, av::PhotoCodec::JPEG);
                picture.reset();
                if (!data || !PhotoManager::instance().addPhoto(*data, capturemetadata::metadata(0, std::nullopt), {}, {}, false))
                    std::abort();
                ++done;
            }
        });
    for (auto& worker : workers)
        worker.join();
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

    int64_t captured = 0, stored = 0;
    bool inOrder = false;
    const double shooting = shootingRate(captured, stored, inOrder);
    const double peak = peakMemoryMiB();
    const double limit = perPhotoWorkLimit();
    std::printf("continuous shooting, no delay, %dx%d: %.2f photos stored/s (%lld captured, %lld stored, %s); "
                "peak memory %.0f MiB\n",
                width, height, shooting, static_cast<long long>(captured), static_cast<long long>(stored),
                inOrder ? "in capture order" : "OUT OF ORDER", peak);
    std::printf("limit, the same per-photo work (render, encode, store) on %u cores: %.2f photos/s\n",
                std::max(1u, std::thread::hardware_concurrency()), limit);
    std::printf("ratio: %.2f (aim 0.5 and 10 photos/s); photos lost: %lld\n", shooting / limit,
                static_cast<long long>(captured - stored));
    return captured == stored && inOrder ? 0 : 1;
}
