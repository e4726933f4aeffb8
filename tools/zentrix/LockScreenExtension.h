#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ui {
class View;
class Window;
}

class ZTAppContextHelper;
class ZTCaptureExtViewController;

// The lock-screen capture extension as the system runs it beside the application: one capture session with
// its own content folder, the bridge holding that session, and the capture screen in a window over the
// application's. Closing it ends the session, which reports the folder to the application. Its library and
// settings buttons open the application, which closes it, as the phone does.
class LockScreenExtension {
public:
    // Opens like the control or an intent does: a run starts by itself when the settings ask for it.
    static Result<std::unique_ptr<LockScreenExtension>> open();
    ~LockScreenExtension();

    // The screen's control a script names: shutter, switch, torch, lens, library or
    // settings; null for another name
    // or before the screen has its settings.
    ui::View* control(const std::string& name) const;
    // `waitfor` of a script on this screen: camera (running, not changing sides or lenses, its preview showing
    // a frame), shots <N> (written), countdown <N> (the self-timer shows N), run-ended (no run, no photo in
    // flight), thumbnail (the library button shows the last shot); each with an optional limit in seconds.
    Result<void> waitFor(const std::string& argument) const;
    // Stops any run, lets every photo on its way land and ends the session; answers the shots as handed over
    // (`shotsReport`, read before the application can take them away), the same again once closed.
    std::string close();
    bool isClosed() const { return m_closed; }
    // Its run goes on (started by the shutter or by itself as it opened).
    bool runGoesOn() const;

    int shotCount() const;
    // One line a shot folder: its name, the photo's kind and size, and the files beside it.
    std::string shotsReport() const;
    const std::filesystem::path& contentFolder() const { return m_folder; }
    ZTCaptureExtViewController& screen() const { return *m_screen; }

private:
    LockScreenExtension() = default;
    std::filesystem::path m_folder;
    std::shared_ptr<ZTAppContextHelper> m_bridge;
    std::shared_ptr<ZTCaptureExtViewController> m_screen;
    std::shared_ptr<ui::Window> m_window;
    bool m_closed = false;
    std::string m_report;   // the shots as handed over
    // Gone with the extension: the application opened by a button closes it only while it lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
