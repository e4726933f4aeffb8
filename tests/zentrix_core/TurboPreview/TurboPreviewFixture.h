/*
 * Sets up each Turbo preview test in its own temporary home with a manual main-loop clock, a
 * phone-sized window and a generated 24-frame recording, then tears everything down again. Tests
 * call open to show the controller, drive it with goTo, settle and answer, and read the result
 * back with shownIndex, counter and alertTitles.
 */
#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/PlayerView.h"
#include "src/Classes/TurboPreview/ZTTurboPreviewController.h"
#include "tests/support/TempHome.h"
#include "tests/zentrix_core/TurboPreview/TurboMovieFixture.h"

#include <gtest/gtest.h>

// The Turbo preview over a generated recording of 24 frames: frames 0-13 recorded upright, 14-23 in landscape
// (interface orientation 3). On the default phone, with a manual clock and its own home and photo library.
class TurboPreviewFixture : public TempHome {
protected:
    static constexpr int64_t frames = 24;

    void SetUp() override
    {
        // Runs first so that home() exists before the recording is written into it.
        TempHome::SetUp();
        // From here on time moves only through advance and settle, which makes animations and
        // timers deterministic.
        dispatch::RunLoop::main().useManualClock(0);
        ui::Application::shared().resetForTesting();
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
        ui::Device::current().beginGeneratingDeviceOrientationNotifications();
        // The two sub-sessions cover frames 0-13 and 14-23; location + length of the last one
        // equals frames.
        recording = TurboMovieFixture::write(home(), frames,
                                             {{.orientation = 1, .index = 0, .location = 0, .length = 14},
                                              {.orientation = 3, .index = 1, .location = 14, .length = 10}});
    }

    void TearDown() override
    {
        ui::Device::current().endGeneratingDeviceOrientationNotifications();
        // Rotating back upright and advancing 5 s lets the rotation finish, so the next test
        // starts from portrait.
        ui::EventInjector::rotateDevice(ui::DeviceOrientation::Portrait);
        dispatch::RunLoop::main().advance(5);
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        // Views and controllers are released before draining and before the real clock returns, so
        // nothing they queued runs against the next test.
        preview.reset();
        navigation.reset();
        window.reset();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        // Runs last, so the home is removed only after everything that used its files has been
        // released.
        TempHome::TearDown();
    }

    // Opens the preview on `recording` as the capture screen does: shown first, then handed the burst.
    void open(const TurboMovieFixture& burst)
    {
        preview = ZTTurboPreviewController::create();
        navigation = std::make_shared<ui::NavigationController>(preview);
        window->setRootViewController(navigation);
        // The controller is shown and laid out before it is handed the movie, in the same order
        // the capture screen uses.
        settle();
        preview->loadPreviewForFileAtPath(burst.moviePath, burst.thumbsFolderPath, burst.subSessionInfos,
                                          burst.framesCount);
        settle();
    }
    void open() { open(recording); }

    // Half a second of the manual clock is enough for queued work and short animations to finish.
    static void settle() { dispatch::RunLoop::main().advance(0.5); }

    // The movie frame the focused pane shows, read from its picture.
    int shownIndex() const
    {
        auto picture = preview->focusedPlayerView().playerLayer()->currentFrame();
        // -1 when the layer has no frame yet or the picture cannot be decoded.
        return picture ? frameIndexShownBy(*picture) : -1;
    }
    std::string counter() const { return preview->counterLabel().text(); }

    // Steps with the arrow buttons until frame number `number` shows.
    void goTo(int64_t number)
    {
        // currentFrame counts from 1, like the counter: goTo(16) shows movie index 15. Each loop
        // also stops when a step is refused, such as at either end, so it cannot spin forever.
        while (preview->currentFrame() < number && preview->swipePreviewForLeftSwipeFlag(true)) {}
        while (preview->currentFrame() > number && preview->swipePreviewForLeftSwipeFlag(false)) {}
        settle();
    }

    static std::vector<std::string> alertTitles()
    {
        std::vector<std::string> titles;
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            titles.push_back(alert->title());
        return titles;
    }
    static void answer(const std::string& button)
    {
        // A failed ASSERT returns only from answer, which skips the settle; the test itself
        // carries on.
        ASSERT_TRUE(ui::EventInjector::pressButton(button).ok()) << button;
        settle();
    }

    std::shared_ptr<ui::Window> window;
    TurboMovieFixture recording;
    std::shared_ptr<ZTTurboPreviewController> preview;
    std::shared_ptr<ui::NavigationController> navigation;
};
