#pragma once
#include "src/Classes/Capture/CaptureAlerts.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureNavigator.h"
#include "src/Classes/Capture/CaptureNeighbours.h"
#include "src/Classes/Capture/CapturePrompts.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/PointBoxes/CapturePointBoxes.h"

#include <functional>
#include <memory>

class CaptureHelpHook;
class CaptureHolderLabels;
class CaptureLocation;
class CaptureManualControls;
class CapturePreview;
class CaptureReviewAccess;
class CaptureSessionManager;
class CaptureShutterInputs;
class CaptureTorch;
class CaptureTurboHost;
class ZentrixViewController;
struct CaptureState;
struct ZentrixViewNib;

// The capture screen's parts, each owning its concern: the camera session, the preview, the controls, the
// torch, the camera switch, the shooting, the navigator that opens the other screens, the alerts, the prompts,
// the GPS, the review button with its counter, the notices on the holder, the manual controls with the point
// boxes and the shutter inputs. Makes them in the screen's order (before its view, with its view, once the view
// is loaded, then the shooting) and hands each only the views and calls it needs, reaching the screen while it
// lives. Main thread.
class CaptureParts {
public:
    CaptureParts(std::weak_ptr<ZentrixViewController> screen, CaptureState& state, const ZentrixViewNib& nib,
                 const CaptureNeighbours& neighbours);
    ~CaptureParts();
    CaptureParts(const CaptureParts&) = delete;
    CaptureParts& operator=(const CaptureParts&) = delete;

    // The parts the view needs, the parts that show things in the view once it is loaded, the manual controls
    // with the point boxes over `root`, and the shooting with the parts that drive it (presented over `screen`).
    void makeParts();
    void makeViewParts();
    void makePointBoxes(ui::View& root);
    void makeShootingParts(ui::ViewController& screen);

    CaptureSessionManager& session() { return *m_session; }
    const CaptureSessionManager& session() const { return *m_session; }
    const std::shared_ptr<CaptureSessionManager>& sessionManager() const { return m_session; }
    CapturePreview& preview() { return *m_preview; }
    const CapturePreview& preview() const { return *m_preview; }
    CaptureControls& controls() { return *m_controls; }
    CaptureShooting& shooting() { return *m_shooting; }
    const CaptureShooting& shooting() const { return *m_shooting; }
    CaptureNavigator& navigator() { return *m_navigator; }
    CaptureAlerts& alerts() { return *m_alerts; }
    CaptureLocation& location() { return *m_location; }
    CameraSwitch& cameraSwitch() { return *m_cameraSwitch; }
    CaptureTorch& torch() { return *m_torch; }
    CaptureManualControls& manualControls() { return *m_manual; }
    bool hasManualControls() const { return m_manual != nullptr; }
    CapturePrompts& prompts() { return *m_prompts; }
    CaptureReviewAccess& reviewAccess() { return *m_reviewAccess; }
    const CaptureReviewAccess& reviewAccess() const { return *m_reviewAccess; }
    CaptureHolderLabels& holderLabels() { return *m_holderLabels; }
    CaptureHelpHook& helpHook() { return *m_helpHook; }
    CaptureShutterInputs& shutterInputs() { return *m_shutterInputs; }

private:
    // A callback that runs `method` on the screen while it lives.
    std::function<void()> callback(void (ZentrixViewController::*method)()) const;
    // A run is going on the screen, while it lives.
    std::function<bool()> runActive() const;
    CaptureControls::Actions controlsActions() const;
    CaptureAlerts::Actions alertsActions() const;
    CaptureNavigator::Host navigatorHost() const;
    CapturePrompts::Host promptsHost() const;
    CameraSwitch::Host cameraSwitchHost() const;
    CaptureShooting::Host shootingHost() const;
    CaptureShooting::Views shootingViews() const;
    CapturePointBoxes::Host pointBoxesHost() const;
    // The camera in use, while the screen lives.
    std::function<std::shared_ptr<av::CaptureDevice>()> currentCaptureDevice() const;

    const std::weak_ptr<ZentrixViewController> m_screen;
    CaptureState& m_state;
    const ZentrixViewNib& m_nib;
    const CaptureNeighbours& m_neighbours;

    std::shared_ptr<CaptureSessionManager> m_session;
    std::unique_ptr<CapturePreview> m_preview;
    std::unique_ptr<CaptureControls> m_controls;
    std::unique_ptr<CaptureShooting> m_shooting;
    std::shared_ptr<CaptureNavigator> m_navigator;
    std::shared_ptr<CaptureAlerts> m_alerts;
    std::shared_ptr<CaptureLocation> m_location;
    std::unique_ptr<CaptureTorch> m_torch;
    std::shared_ptr<CameraSwitch> m_cameraSwitch;
    std::shared_ptr<CaptureManualControls> m_manual;
    std::shared_ptr<CapturePrompts> m_prompts;
    std::shared_ptr<CaptureTurboHost> m_turboHost;
    std::shared_ptr<CaptureReviewAccess> m_reviewAccess;
    std::unique_ptr<CaptureHolderLabels> m_holderLabels;
    std::unique_ptr<CaptureHelpHook> m_helpHook;
    std::unique_ptr<CaptureShutterInputs> m_shutterInputs;
};
