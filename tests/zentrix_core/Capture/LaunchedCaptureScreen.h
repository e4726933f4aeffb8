#pragma once
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include <functional>
#include <memory>

// The application launched as a person's launches, with the real capture screen made of the neighbours the test gives.
class LaunchedCaptureScreenTest : public CaptureScreenTest {
protected:
    std::shared_ptr<ZentrixAppDelegate> delegate;
    std::shared_ptr<ZentrixViewController> screen;
    ui::Application& app = ui::Application::shared();

    // The application launches; its capture screen is made of `neighbours` (none given: only its application).
    bool startApplication(std::function<CaptureNeighbours()> neighbours = {})
    {
        ZentrixAppDelegate::Neighbours shell;
        shell.makeCaptureScreen =
            [this, neighbours = std::move(neighbours)](
                const std::string& nib,
                const std::weak_ptr<ZentrixAppDelegate>& application) -> std::shared_ptr<CaptureScreen> {
            CaptureNeighbours withApplication = neighbours ? neighbours() : CaptureNeighbours{};
            withApplication.application = application;
            screen = ZentrixViewController::create(nib, std::move(withApplication));
            return screen;
        };
        delegate = std::make_shared<ZentrixAppDelegate>(std::move(shell));
        app.setDelegate(delegate);
        return app.launch();
    }

    // The application ends: its camera stops and its screens go.
    void endApplication()
    {
        if (screen)
            screen->stopCaptureSessionRunning();
        app.resetForTesting();
        delegate.reset();
        screen.reset();
    }
};
