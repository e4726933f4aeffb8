#pragma once

// What the application hands the capture screen from outside it: Capture at Launch (its shortcut, the control, the
// setting at activation), the Front Camera shortcut and the return to the default camera, the 48MP Mode shortcut,
// and the lock screen's library and settings buttons. The screen holds each until it can be carried out where the
// person sees it (OutsideRequests). Main thread.
class CaptureOutsideRequests {
public:
    virtual ~CaptureOutsideRequests() = default;

    // A run, as a press of nothing: its photos join the newest group. A run under way is the one asked for.
    virtual void askForRun() = 0;
    // The other camera; each request switches once more, after any switch under way.
    virtual void askForCameraSwitch() = 0;
    // The camera of this side (the return to the default camera): asked again before it is carried out, it is still
    // that camera, never a switch more.
    virtual void askForCamera(bool back) = 0;
    // The camera set up again in 48 MP; Settings, where it shows, shows 48 MP at once.
    virtual void askFor48MP() = 0;
    // The library button's screen, once the lock screen's shots are imported.
    virtual void askForReviewAfterImport() = 0;
    virtual void askForSettings() = 0;
};
