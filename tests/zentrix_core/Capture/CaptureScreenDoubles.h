#pragma once
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/ui/app/ViewController.h"
#include "src/AppContextHelper.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Library/LibraryScreen.h"
#include "src/Classes/LockScreen/ZTSettingContext.h"
#include "src/Classes/SettingsView/SettingsScreen.h"
#include "tests/support/HeldPhotoPictures.h"
#include "tests/zentrix_core/AppDelegate/ShellDoubles.h"

#include <memory>
#include <optional>
#include <string>

// The screens and services the capture screen opens, recording what they are asked into a shared log.

class RecordingLibraryScreen : public ui::ViewController, public LibraryScreen {
public:
    // The view controller is named LibraryViewController. The log pointer is shared, so the test
    // reads the same entries the screen adds.
    explicit RecordingLibraryScreen(std::shared_ptr<CallLog> log)
        : ui::ViewController("LibraryViewController"), m_log(std::move(log))
    {
    }
    // Returns this screen as its own view controller through shared_from_this, so it must be owned
    // by a shared_ptr when this is called.
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    // The flag becomes YES or NO in the logged text, so tests compare whole strings.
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

// Keeps only the latest context passed in, in last, and how many updates came, so a test can tell
// one update from several.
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
    // With no log given, it writes to a private log the test cannot read.
    explicit FakeTurbo(std::shared_ptr<CallLog> log = std::make_shared<CallLog>()) : m_log(std::move(log)) {}

    // The answer to shouldStartBufferBasedCapture, and on by default.
    bool on = true;
    int64_t frames = 0;
    std::shared_ptr<av::VideoDataOutput> output;
    std::shared_ptr<av::CaptureDevice> recordingCamera;

    bool shouldStartBufferBasedCapture() const override { return on; }
    void setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> o) override { output = std::move(o); }
    // Gives itself as the sample buffer delegate; shared_from_this needs a FakeTurbo that is held
    // by a shared_ptr.
    std::weak_ptr<av::VideoDataOutputDelegate> sampleBufferDelegate() override { return shared_from_this(); }
    // Setting up the format, starting and continuing all store their device in recordingCamera, so
    // it holds whichever came last. Only start and continue are logged.
    void setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(std::shared_ptr<av::CaptureDevice> device) override
    {
        recordingCamera = std::move(device);
    }
    int64_t framesCount() const override { return frames; }
    Image newestThumbnail() const override { return {}; }
    void setHost(std::weak_ptr<TurboHandOffHost> h) override { host = std::move(h); }
    // The allowance from the latest startRecording, left default-constructed until one comes.
    TurboFramesAllowed framesAllowed;
    void startRecording(std::shared_ptr<av::CaptureDevice> device, TurboFramesAllowed allowed) override
    {
        recordingCamera = std::move(device);
        framesAllowed = allowed;
        m_log->add("startRecording");
    }
    void continueRecording(std::shared_ptr<av::CaptureDevice> device) override
    {
        recordingCamera = std::move(device);
        m_log->add("continueRecording");
    }
    void stopRecording() override { m_log->add("stopRecording"); }
    bool finishing = false;
    bool isFinishingRecording() const override { return finishing; }
    // Held weakly, so the double does not keep its host alive.
    std::weak_ptr<TurboHandOffHost> host;
    void loadPreviewForTurboMode() override { m_log->add("loadPreviewForTurboMode"); }
    void checkForResumeAndLoadLastSession() override { m_log->add("checkForResumeAndLoadLastSession"); }
    void showTurboPreviewWindow() override { m_log->add("showTurboPreviewWindow"); }
    void retryLastSubSessionExport() override { m_log->add("retryLastSubSessionExport"); }

private:
    std::shared_ptr<CallLog> m_log;
};
