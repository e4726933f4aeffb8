// Continuous shooting with no delay on the simulated default phone at 12 MP: photos stored per second through
// the shooting run, the photo path and the photo store, against the machine's limit for the same work, the same
// frames encoded to JPEG at the camera's quality on all cores with libjpeg-turbo directly. Prints both rates,
// their ratio and whether any captured photo was lost.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/Smoke.h"
#include "platform/av/capture/CaptureAuthorization.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureDeviceInput.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/simulation/SceneRenderer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/CaptureState.h"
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

    void requestPhoto() override { photos->capturePhoto(*output); }
    bool isAppActive() const override { return true; }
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
    void photoStored(const std::shared_ptr<PhotoItem>&) override { ++stored; }
};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Photos stored per second by a burst run; `captured` is what the camera reported captured.
double shootingRate(int64_t& captured, int64_t& stored)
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
    session->stopRunning();
    return double(stored) / elapsed;
}

// JPEG encodes per second of the same 12 MP frame on every core.
double encodingLimit()
{
    auto frame = av::PixelBuffer::create(width, height, av::PixelFormat::BGRA32);
    av::renderScene(*frame, {});
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int64_t> encoded{0};
    const double start = now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            jpeg_compress_struct info{};
            jpeg_error_mgr errors{};
            info.err = jpeg_std_error(&errors);
            jpeg_create_compress(&info);
            while (now() - start < seconds) {
                unsigned char* out = nullptr;
                unsigned long size = 0;
                jpeg_mem_dest(&info, &out, &size);
                info.image_width = width;
                info.image_height = height;
                info.input_components = 4;
                info.in_color_space = JCS_EXT_BGRA;
                jpeg_set_defaults(&info);
                jpeg_set_quality(&info, 90, TRUE);
                jpeg_start_compress(&info, TRUE);
                const auto* base = static_cast<const uint8_t*>(frame->baseAddress());
                while (info.next_scanline < info.image_height) {
                    JSAMPROW row = const_cast<JSAMPROW>(base + size_t(info.next_scanline) * frame->bytesPerRow());
                    jpeg_write_scanlines(&info, &row, 1);
                }
                jpeg_finish_compress(&info);
                std::free(out);
                ++encoded;
            }
            jpeg_destroy_compress(&info);
        });
    for (auto& worker : workers)
        worker.join();
    return double(encoded) / (now() - start);
}

}

int main()
{
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "zentrix-shooting-bench";
    std::filesystem::remove_all(home);
    setenv("ZENTRIX_HOME", home.c_str(), 1);
    dispatch::RunLoop::main().bindToCurrentThread();

    int64_t captured = 0, stored = 0;
    const double shooting = shootingRate(captured, stored);
    const double limit = encodingLimit();
    std::printf("continuous shooting, no delay, %dx%d: %.2f photos stored/s (%lld captured, %lld stored)\n", width,
                height, shooting, static_cast<long long>(captured), static_cast<long long>(stored));
    std::printf("limit, JPEG encoding on %u cores with libjpeg-turbo: %.2f photos/s\n",
                std::max(1u, std::thread::hardware_concurrency()), limit);
    std::printf("ratio: %.2f; photos lost: %lld\n", shooting / limit, static_cast<long long>(captured - stored));
    std::filesystem::remove_all(home);
    return captured == stored ? 0 : 1;
}
