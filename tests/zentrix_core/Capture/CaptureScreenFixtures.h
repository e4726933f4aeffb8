#pragma once
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <functional>
#include <string>

// A fresh process for the capture screen: its own home, the run loop on the manual clock, camera access
// granted, and one simulated phone as both the screen's device and the capture hardware.
class CaptureScreenTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock(1000);
        av::CaptureAuthorization::reset();
        av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
        av::CaptureAuthorization::setStatus(av::MediaType::Audio, av::AuthorizationStatus::Authorized);
        av::CaptureDeviceInput::simulateCreationFailure(std::nullopt);
        PhotoManager::destroyInstance();
        ui::Application::shared().resetForTesting();
        usePhone("iPhone15,2");
    }

    void TearDown() override
    {
        // An alert fading out goes on the run loop's clock, and one still up stays until answered, as it would
        // until the process ended: neither may be taken by the next test for its own.
        dispatch::RunLoop::main().advance(ui::AlertPanelView::fadeDuration);
        for (const std::shared_ptr<ui::AlertPanelView>& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        ui::Application::shared().resetForTesting();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        PhotoManager::destroyInstance();
        av::CaptureAuthorization::reset();
        unsetenv("ZENTRIX_MACHINE");
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        TempHome::TearDown();
    }

    // The phone of this machine identifier, for the screen and for the camera.
    static void usePhone(const std::string& machineIdentifier)
    {
        setenv("ZENTRIX_MACHINE", machineIdentifier.c_str(), 1);
        av::CaptureSystem::instance().usePhoneModel(machineIdentifier);
        av::CaptureSystem::instance().setScene({});
        if (auto model = ui::DeviceModel::find(machineIdentifier))
            ui::DeviceModel::apply(*model);
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Runs the main queue until `done` holds, waiting for work of other queues; a state that has not come
    // within the run loop's short real limit is not coming, and the test fails rather than holding the binary.
    static bool waitFor(const std::function<bool()>& done) { return dispatch::RunLoop::main().runUntil(done); }
    static void advance(double seconds) { dispatch::RunLoop::main().advance(seconds); }
};
