#pragma once
#include "platform/services/intents/AppIntent.h"

#include <string>
#include <vector>

// The intents a person runs from shortcuts and spoken phrases: each opens the application and then one of its
// own URLs, from inside the application, so the URL arrives with the application as its opener.
class OpenURLIntent : public AppIntent {
public:
    OpenURLIntent(std::string title, std::string url) : m_title(std::move(title)), m_url(std::move(url)) {}
    const std::string& title() const override { return m_title; }
    bool openAppWhenRun() const override { return true; }
    // Queues the opening on the main queue and returns at once.
    IntentResult perform() override;
    const std::string& url() const { return m_url; }

private:
    std::string m_title;
    std::string m_url;
};

class OpenFrontCamIntent : public OpenURLIntent {
public:
    OpenFrontCamIntent() : OpenURLIntent("Open Front Cam", "zentrix://openFrontCam") {}
};

class OpenCaptureAtLaunch : public OpenURLIntent {
public:
    OpenCaptureAtLaunch() : OpenURLIntent("Open Capture at launch", "zentrix://openCaptureAtLaunch") {}
};

class Open48MP : public OpenURLIntent {
public:
    Open48MP() : OpenURLIntent("Open 48 MP", "zentrix://open48MP") {}
};

struct ShortcutsProvider {
    // Capture at launch, front camera, 48 MP; made anew on each call.
    static std::vector<AppShortcut> appShortcuts();
};
