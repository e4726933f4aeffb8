// Draws the alerts and the full-screen picker a reader may want to look at into PNG files (scripts/settings.zts
// saves the Settings and More screens from the running application):
// zentrix-ui-screenshots <folder>.
// A callback alert (as the push notification shows it) and a queued custom alert, each over a plain screen of
// the default phone.

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Controls/CallbackAlert.h"
#include "src/Classes/PZAlertView/PZAlertView.h"
#include "src/RoundBlackButton.h"
#include "tools/screenshots/PickerScreenshot.h"

#include <cstdio>
#include <filesystem>

namespace {

// Builds the screen shown under each alert: a dark window the size of the main screen. It has a
// centered title 40 points tall at y 120 and three 31 by 20 round buttons at y 60, placed at x 24,
// 69 and 114, since each step adds 45.
std::shared_ptr<ui::Window> backdrop()
{
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->setBackgroundColor(Color::rgba(0.12, 0.14, 0.17));
    auto title = std::make_shared<ui::Label>(Rect{0, 120, window->bounds().width(), 40});
    title->setText("Zentrix");
    title->setFont(Font::named("TradeGothicLTCom-BdCn20", 34));
    title->setTextColor(Color::white(0.9));
    title->setTextAlignment(TextAlignment::Center);
    window->addSubview(title);
    double x = 24;
    for (int type : {RoundBlackButton::Camera, RoundBlackButton::FrontCamera, RoundBlackButton::Settings}) {
        auto button = RoundBlackButton::withIconType(type);
        button->setFrame({x, 60, 31, 20});
        window->addSubview(button);
        x += 45;
    }
    window->makeKeyAndVisible();
    return window;
}

// Advances the main loop by 1 so pending showing and layout run, then renders the whole screen to
// `path`. A failed write prints the path with its error and returns false.
bool save(const std::filesystem::path& path)
{
    dispatch::RunLoop::main().advance(1);
    auto written = ui::Renderer::writePNG(ui::Renderer::renderScreen(), path);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error().message.c_str());
    return bool(written);
}

}

int main(int argc, char** argv)
{
    // Exit status 2 means wrong usage, 1 means any picture failed, and 0 means all three were
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zentrix-ui-screenshots <folder>\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    auto& loop = dispatch::RunLoop::main();
    // The main loop is bound to this thread and put on its manual clock before any window or alert
    // exists. Every later advance and runUntil drives this same loop.
    loop.bindToCurrentThread();
    loop.useManualClock();
    ui::DeviceModel::apply(ui::DeviceModel::defaultModel());
    // Held to the end of main so the backdrop stays on screen under both alerts.
    auto window = backdrop();

    auto callback = CallbackAlert::create("Notification", "A new filter pack is out. Would you like to see it?");
    callback->addButtonWithTitle("View", [] {});
    callback->addButtonWithTitle("Close", [] {});
    callback->alert()->setButtonLayout(ui::AlertButtonLayout::Stacked);
    callback->show();
    if (!save(folder / "callback-alert.png"))
        return 1;
    // Dismissed with index -1 and no animation, so it is gone before the custom alert is shown and
    // captured.
    callback->alert()->dismissWithClickedButtonIndex(-1, false);

    PZAlertView::showWithTitle("Photo Limit", "You have taken 3000 photos. Save or delete some to keep shooting.", {},
                               0, "Cancel", {"Review"});
    if (!save(folder / "custom-alert.png"))
        return 1;
    // The custom alert is left showing. The picker picture renders only the picker's own window,
    // not the screen, so the alert does not appear in it.
    return savePickerScreenshot(folder / "full-screen-picker.png") ? 0 : 1;
}
