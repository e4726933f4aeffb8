#pragma once
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/ui/app/ViewController.h"
#include "src/AppContextHelper.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Library/LibraryScreen.h"
#include "src/Classes/LockScreen/ZTSettingContext.h"
#include "src/Classes/SettingsView/SettingsScreen.h"
#include "tests/support/HangLimit.h"
#include "tests/zentrix_core/AppDelegate/ShellDoubles.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The screens and services the capture screen opens, recording what they are asked into a shared log.

class RecordingLibraryScreen : public ui::ViewController, public LibraryScreen {
public:
    explicit RecordingLibraryScreen(std::shared_ptr<CallLog> log)
        : ui::ViewController("LibraryViewController"), m_log(std::move(log))
    {
    }
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void aeSetupView(bool show) override { m_log->add(show ? "library aeSetupView:YES" : "library aeSetupView:NO"); }
    void viewDidLoad() override { m_log->add("library viewDidLoad"); }

private:
    std::shared_ptr<CallLog> m_log;
};

class RecordingSettingsScreen : public ui::ViewController, public SettingsScreen {
public:
    explicit RecordingSettingsScreen(std::shared_ptr<CallLog> log)
        : ui::ViewController("SettingsView"), m_log(std::move(log))
    {
    }
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void setIsProRawSupported(bool supported) override
    {
        m_log->add(supported ? "setIsProRawSupported:YES" : "setIsProRawSupported:NO");
    }
    void showStoredSettings() override { m_log->add("showStoredSettings"); }

private:
    std::shared_ptr<CallLog> m_log;
};

class RecordingAppContext : public AppContextHelper {
public:
    std::optional<ZTSettingContext> last;
    int updates = 0;
    void updateAppContextWithContextObj(const ZTSettingContext& context) override
    {
        last = context;
        ++updates;
    }
};

// Turbo Mode as the recorder answers it, recording the hand-off calls.
class FakeTurbo : public TurboCapture,
                  public av::VideoDataOutputDelegate,
                  public std::enable_shared_from_this<FakeTurbo> {
public:
    explicit FakeTurbo(std::shared_ptr<CallLog> log = std::make_shared<CallLog>()) : m_log(std::move(log)) {}

    bool on = true;
    int64_t frames = 0;
    std::shared_ptr<av::VideoDataOutput> output;
    std::shared_ptr<av::CaptureDevice> recordingCamera;

    bool shouldStartBufferBasedCapture() const override { return on; }
    void setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> o) override { output = std::move(o); }
    std::weak_ptr<av::VideoDataOutputDelegate> sampleBufferDelegate() override { return shared_from_this(); }
    void setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(std::shared_ptr<av::CaptureDevice> device) override
    {
        recordingCamera = std::move(device);
    }
    int64_t framesCount() const override { return frames; }
    Image newestThumbnail() const override { return {}; }
    void setHost(std::weak_ptr<TurboHandOffHost> h) override { host = std::move(h); }
    void startRecording(std::shared_ptr<av::CaptureDevice> device) override
    {
        recordingCamera = std::move(device);
        m_log->add("startRecording");
    }
    void stopRecording() override { m_log->add("stopRecording"); }
    bool finishing = false;
    bool isFinishingRecording() const override { return finishing; }
    std::weak_ptr<TurboHandOffHost> host;
    void loadPreviewForTurboMode() override { m_log->add("loadPreviewForTurboMode"); }
    void checkForResumeAndLoadLastSession() override { m_log->add("checkForResumeAndLoadLastSession"); }
    void showTurboPreviewWindow() override { m_log->add("showTurboPreviewWindow"); }
    void retryLastSubSessionExport() override { m_log->add("retryLastSubSessionExport"); }

private:
    std::shared_ptr<CallLog> m_log;
};

// The capture hardware with a camera slow to finish its photos, as on a busy machine: while installed, once hold()
// names a photo size, a photo's picture of that size is held back (the photo told captured, not yet delivered)
// until release(), or the hang limit. The camera's own frames and every other picture pass at once.
class HeldPhotoPictures : public av::CaptureHardware {
public:
    HeldPhotoPictures() : m_hardware(av::CaptureHardware::current()) { av::CaptureHardware::install(*this); }
    ~HeldPhotoPictures() override
    {
        release();
        av::CaptureHardware::install(m_hardware);
    }
    HeldPhotoPictures(const HeldPhotoPictures&) = delete;
    HeldPhotoPictures& operator=(const HeldPhotoPictures&) = delete;

    void hold(av::Dimensions photoSize)
    {
        std::lock_guard lock(m_mutex);
        m_photoSize = photoSize;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_photoSize.reset();
        m_changed.notify_all();
    }
    // A photo's picture waits to be drawn.
    bool holdsAPhoto() const
    {
        std::lock_guard lock(m_mutex);
        return m_held > 0;
    }

    av::PhoneModel model() override { return m_hardware.model(); }
    std::vector<std::shared_ptr<av::CaptureDevice>> videoDevices() override { return m_hardware.videoDevices(); }
    std::shared_ptr<av::CaptureDevice> microphone() override { return m_hardware.microphone(); }
    std::shared_ptr<const av::CameraSensor> sensor() override { return m_hardware.sensor(); }
    void renderScene(av::PixelBuffer& target, const av::SceneFrame& frame) override
    {
        {
            std::unique_lock lock(m_mutex);
            const auto held = [&] {
                return m_photoSize
                    && ((target.width() == m_photoSize->width && target.height() == m_photoSize->height)
                        || (target.width() == m_photoSize->height && target.height() == m_photoSize->width));
            };
            if (held()) {
                ++m_held;
                m_changed.wait_for(lock, hangLimitDuration, [&] { return !held(); });
                --m_held;
            }
        }
        m_hardware.renderScene(target, frame);
    }
    void renderScene(av::PixelBuffer& target, const av::SceneFrame& frame, ImageOrientation shownAs) override
    {
        m_hardware.renderScene(target, frame, shownAs);
    }
    std::vector<float> renderSceneDepth(int width, int height, const av::SceneFrame& frame) override
    {
        return m_hardware.renderSceneDepth(width, height, frame);
    }
    std::vector<uint8_t> renderSceneMatte(int width, int height, const av::SceneFrame& frame) override
    {
        return m_hardware.renderSceneMatte(width, height, frame);
    }
    std::shared_ptr<av::AudioBuffer> microphoneSound(int64_t first, size_t count, double rate) override
    {
        return m_hardware.microphoneSound(first, count, rate);
    }

private:
    av::CaptureHardware& m_hardware;
    mutable std::mutex m_mutex;   // guards the three below
    std::condition_variable m_changed;
    std::optional<av::Dimensions> m_photoSize;
    int m_held = 0;
};
