/*
 * Renders the More screen with a fixed promotion and two fixed other applications, then writes the
 * whole screen as a PNG. The promotion is stored in the standard defaults only for the render and
 * removed afterwards. This happens whether or not the write succeeds.
 */
#include "tools/screenshots/MoreScreenshot.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/MoreView.h"

#include <cstdio>

bool saveMoreScreenshot(const std::filesystem::path& file)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("Zentrix Pro: 4K bursts, now 30% off", keys::promoText);
    MoreView::Host host;
    // Called by the More view for its list of applications; each entry is a dict with an "appname"
    // and an "appleid".
    host.otherApps = [] {
        return plist::Array{plist::Dict{{"appname", "Tessaro Slow Motion"}, {"appleid", "1001"}},
                            plist::Dict{{"appname", "Tessaro Time Lapse"}, {"appleid", "1002"}}};
    };
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // The More view is wrapped in a black-barred navigation controller and presented full screen,
    // without animation, over an empty root.
    auto navigation = std::make_shared<ui::NavigationController>(std::make_shared<MoreView>("MoreView", host));
    navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    root->presentViewController(navigation, false);
    // Advancing the main loop by 1 lets the presentation and layout take place before the screen
    // is rendered.
    dispatch::RunLoop::main().advance(1);
    auto written = ui::Renderer::writePNG(ui::Renderer::renderScreen(), file);
    if (!written) std::fprintf(stderr, "%s: %s\n", file.c_str(), written.error().message.c_str());
    defaults.removeObjectForKey(keys::promoText);
    return bool(written);
}
