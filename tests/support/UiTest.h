#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"

#include <gtest/gtest.h>

#include <memory>

// For tests that use the view toolkit (their binary links zui): a fresh screen for each test: the default phone, a
// manual clock, a visible key window filling the screen.
class UiTest : public testing::Test {
protected:
    void SetUp() override
    {
        // What an earlier test left on the run loop (a layout pass its views asked for) runs before this one starts.
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useManualClock(0);
        ui::Application::shared().resetForTesting();
        ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        advance(5);   // let pending dismissals and animations finish before the next test
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        window.reset();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
    }

    static void advance(double seconds) { dispatch::RunLoop::main().advance(seconds); }

    std::shared_ptr<ui::Window> window;
};
