#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>

class LockScreenCamera;
class LockScreenCameraSwitch;
class LockScreenShooting;
class LockScreenTorch;
class ZTAppContextHelper;

// The lock-screen capture extension as the system runs it beside the application: one capture session with
// its own content folder, the bridge holding that session, the stored settings read back through it, the
// camera and its shooting runs. Closing it ends the session, which reports the folder to the application.
class LockScreenExtension {
public:
    // Opens like the control or an intent does: a run starts by itself when the settings ask for it.
    static Result<std::unique_ptr<LockScreenExtension>> open();
    ~LockScreenExtension();

    void pressShutter();
    void pressCameraSwitch();
    void pressTorch();
    void pressLibrary();
    void pressSettings();
    // Stops any run and ends the session.
    void close();

    int shotCount() const;
    const std::filesystem::path& contentFolder() const { return m_folder; }

private:
    LockScreenExtension() = default;
    void applyTorchTo(bool backCamera);
    std::filesystem::path m_folder;
    std::shared_ptr<ZTAppContextHelper> m_bridge;
    std::shared_ptr<LockScreenCamera> m_camera;
    std::shared_ptr<LockScreenShooting> m_shooting;
    std::shared_ptr<LockScreenCameraSwitch> m_cameraSwitch;
    std::unique_ptr<LockScreenTorch> m_torch;
    bool m_closed = false;
};
