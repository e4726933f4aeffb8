#pragma once
#include "src/Classes/Capture/CaptureCameraControls.h"
#include "src/Classes/Capture/CaptureOutsideRequests.h"
#include "src/Classes/Capture/CapturePresenter.h"
#include "src/Classes/Capture/CaptureRunControl.h"
#include "src/Classes/Capture/CaptureScreenLook.h"
#include "src/Classes/Capture/CaptureSessionControl.h"
#include "src/Classes/Capture/CaptureSettingsTarget.h"
#include "src/Classes/Capture/CaptureVisibility.h"

// The capture screen (ZentrixViewController) as the application shell owns and drives it: its place in the
// window, the life-cycle steps, the requests from outside it (the URL, intent and lock-screen entries). The shell is
// the one user of every side; any other user is handed the one side it needs. Main thread, except the session's calls
// (see CaptureSessionControl).
class CaptureScreen : public CaptureVisibility,
                      public CaptureSessionControl,
                      public CaptureRunControl,
                      public CaptureCameraControls,
                      public CaptureScreenLook,
                      public CaptureSettingsTarget,
                      public CapturePresenter,
                      public CaptureOutsideRequests {};
