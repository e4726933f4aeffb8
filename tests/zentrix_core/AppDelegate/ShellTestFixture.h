#pragma once
#include "platform/av/media/playback/AudioSession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_core/AppDelegate/ShellDoubles.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

// A fresh process for the shell: its own home, the run loop on the manual clock, a device of the catalogue,
// and a delegate whose neighbours record what they are asked, all into one log.
class ShellTest : public TempHome {
protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<RecordingCaptureScreen> capture;
    std::shared_ptr<RecordingServerRequests> server;
    std::shared_ptr<RecordingSignIns> signIns;
    std::shared_ptr<ZentrixAppDelegate> delegate;
    ui::Application& app = ui::Application::shared();

    void SetUp() override
    {
        TempHome::SetUp();
        m_log = std::make_unique<LogCapture>();
        dispatch::RunLoop::main().useManualClock();
        useDevice("iPhone16,1");
        PhotoManager::destroyInstance();
        app.resetForTesting();
        makeDelegate();
    }

    void TearDown() override
    {
        // Background work the shell started may outlive the test: it holds only the doubles and their log.
        app.resetForTesting();
        delegate.reset();
        capture.reset();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        PhotoManager::destroyInstance();
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        av::AudioSession::sharedInstance().setCategory(av::AudioSession::categorySoloAmbient);
        av::AudioSession::sharedInstance().setOutputVolume(0.5f);
        m_log.reset();
        TempHome::TearDown();
    }

    void useDevice(const std::string& machineIdentifier)
    {
        ui::DeviceModel::apply(*ui::DeviceModel::find(machineIdentifier));
    }

    // A new process's delegate (the settings on disk stay).
    void makeDelegate()
    {
        server = std::make_shared<RecordingServerRequests>(log);
        signIns = std::make_shared<RecordingSignIns>(log);
        ZentrixAppDelegate::Neighbours neighbours;
        neighbours.makeCaptureScreen = [this](const std::string& nibName, const std::weak_ptr<ZentrixAppDelegate>&) {
            log->add("makeCaptureScreen:" + nibName);
            capture = std::make_shared<RecordingCaptureScreen>(log, nibName);
            return capture;
        };
        neighbours.otherApps = std::make_shared<RecordingOtherApps>(log);
        neighbours.lockScreenImporter = std::make_shared<RecordingLockScreenImporter>(log);
        neighbours.serverRequests = server;
        neighbours.signIns = signIns;
        app.resetForTesting();
        delegate = std::make_shared<ZentrixAppDelegate>(std::move(neighbours));
        app.setDelegate(delegate);
    }

    // Launches (finish launching, then become active) and waits for the work both hand to background queues:
    // the Flickr token test and the capture session's start.
    void launch(const plist::Dict& options = {})
    {
        ASSERT_TRUE(app.launch(options));
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
            [&] { return log->contains("authorizeFlickr") && log->contains("startCaptureSessionRunning"); }));
    }

    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // The log without the calls made from background queues, whose place in it is not fixed.
    std::vector<std::string> mainThreadCalls() const
    {
        std::vector<std::string> calls = log->calls();
        std::erase_if(calls, [](const std::string& call) {
            return call == "authorizeFlickr" || call == "startCaptureSessionRunning";
        });
        return calls;
    }

    // Whether the shell logged this line (its log is kept off standard error).
    bool logged(const std::string& line) { return m_log->containsLine(line); }
    bool loggedPart(const std::string& part) { return m_log->containsPart(part); }

    void clearLogLines() { m_log->clear(); }

private:
    std::unique_ptr<LogCapture> m_log;
};
