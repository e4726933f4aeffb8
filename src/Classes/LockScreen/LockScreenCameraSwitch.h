#pragma once
#include <functional>
#include <memory>
#include <string>

// The lock-screen capture's switch between the back and the front camera: one switch at a time, a blur over
// the preview and a flip of the screen while the session changes sides, the light put out for the flip and lit
// again on the new side, and the RAW limit of the front camera (48 MP drops to 12 MP
// with an alert, and comes back on the back camera). A switch asked for during a run while a photo is being taken
// is left to the run, which performs it in place of its next shot. The camera stops only once every part of every
// shot taken has landed, a live photo's movie too: a camera stopped under a shot loses that part, and a movie of a
// later shot would then be matched to the shot that lost its own.
class LockScreenCameraSwitch : public std::enable_shared_from_this<LockScreenCameraSwitch> {
public:
    static constexpr double delayDuringRun = 0.15;
    static constexpr double settleDelay = 0.3;
    static constexpr double flipDuration = 0.5;
    static constexpr double photoPollInterval = 0.05;
    static constexpr int rawFullResolution = 4;
    static constexpr int rawFrontResolution = 3;

    struct Host {
        std::function<bool()> takingPhoto;   // a photo asked for has not been processed yet
        // A part of a shot taken has not landed yet: its photo, or a live photo's movie.
        std::function<bool()> shotOnItsWay;
        std::function<bool()> sessionRunning;
        std::function<void()> deferToNextShot;               // the run performs the switch in place of its next shot
        std::function<void(bool back)> reconfigureSession;   // the session set up again on that side
        std::function<void(bool shown)> blur;
        // The flip from the left over the screen; `changes` is its animation step.
        std::function<void(std::function<void()> changes)> flip;
        std::function<void()> stopSession;
        std::function<void(bool on)> switchTorch;   // acts only while the torch button's light is on
        std::function<void(const std::string& title, const std::string& message)> showAlert;
        std::function<void()> resumeRun;   // the next shot of a run that is on
    };

    static std::shared_ptr<LockScreenCameraSwitch> create(bool isBackCamera, bool rawMode, int rearCamResolution,
                                                          Host host);

    // The camera switch button.
    void camSwitchPost();
    // Switches now, or as soon as every shot on its way has landed.
    void performCamSwitch();
    // The screen closes: a switch under way goes no further, so no camera is opened or lit after the close.
    void close() { m_closed = true; }

    bool isBackCamera() const { return m_isBackCamera; }
    bool switchingCam() const { return m_switchingCam; }
    int rearCamResolution() const { return m_rearCamResolution; }

private:
    LockScreenCameraSwitch(bool isBackCamera, bool rawMode, int rearCamResolution, Host host);
    void performCamSwitchMain();
    void settle();

    bool m_isBackCamera;
    bool m_rawMode;
    int m_rearCamResolution;
    bool m_needToSwitchRawToFullAfterCamSwitch = false;
    bool m_switchingCam = false;
    bool m_closed = false;
    Host m_host;
};
