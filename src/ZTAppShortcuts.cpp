/*
 * perform posts the URL opening to the main queue and returns at once. The provider builds three
 * shortcuts, each with a fresh intent, a phrase containing the application-name token, a short
 * title and a symbol name.
 */
#include "src/ZTAppShortcuts.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"

IntentResult OpenURLIntent::perform()
{
    // The URL is copied into the task, so the intent may be destroyed before the opening runs. The
    // empty result does not say whether the URL opened.
    dispatch::mainQueue().async([url = m_url] { ui::Application::shared().openURL(url); });
    return {};
}

std::vector<AppShortcut> ShortcutsProvider::appShortcuts()
{
    // The token goes into each phrase as it is, so each phrase refers to the application by name.
    const std::string name = AppShortcut::applicationNameToken;
    return {
        {std::make_shared<OpenCaptureAtLaunch>(), "Launch " + name + " and start capture on launch",
         "Capture at Launch", "hare.circle"},
        {std::make_shared<OpenFrontCamIntent>(), "Launch " + name + " to front camera", "Front Camera",
         "arrow.trianglehead.2.clockwise.rotate.90.camera"},
        {std::make_shared<Open48MP>(), "Launch " + name + " and capture at 48MP", "48MP Mode", "48.circle"},
    };
}
