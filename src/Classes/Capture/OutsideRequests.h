#pragma once
#include <functional>
#include <optional>

// What is asked of the capture screen from outside it: a run (Capture at Launch from its shortcut, the control or
// the setting at activation), a camera switch (the Front Camera shortcut), the camera of one side (the return to
// the default camera), the camera set up again in 48 MP (its shortcut), the review and Settings (the lock screen's
// library and settings buttons). Each request is held until the screen it needs is the one the person sees, with
// the application active and no alert over it, and is carried out there once; a trip to the background keeps it.
// A request meets what is under way: a run asked for during a run is that run (its count stays what the person
// set), a switch asked for during a switch comes after it (two shortcuts switch twice, however close together), the
// camera of a side asked for again is still that one camera (however many returns come before the camera shows), a
// screen asked for that is already the one showing is not opened again. A Turbo recording keeps to the camera it
// began with: a camera switch, the camera of a side or the 48 MP set-up asked for while it goes on (or counts down
// to begin) waits for its end, and is carried out then, once; the recording is never ended for it, so it keeps every
// frame it shot and takes no frame of another camera. The screens a request opens wait likewise, never ending the
// run for it: the review (the Library with folders on, the Turbo preview in Turbo mode) waits for the end of any run
// and for its photos to be in the store; Settings waits for the end of a Turbo recording that records, and opens
// over any other run (a recording's count-down included), which it pauses and which starts again once it closes. So
// no screen opens over a recording, which keeps every frame it counted and is never begun again over itself. The
// capture screen hands it each moment at which what a request waits for may have come. Main thread.
class OutsideRequests {
public:
    // What the requests read of the capture screen and how they are carried out.
    struct Host {
        // The capture screen is what the person sees: the application active, no other screen or alert over it
        // or on its way up.
        std::function<bool()> cameraShows;
        // Its camera runs, set up (a camera refused by the person never runs).
        std::function<bool()> cameraRuns;
        // The camera in use is the back one.
        std::function<bool()> backCameraInUse;
        // A camera switch runs, or waits for the photo in flight.
        std::function<bool()> switchUnderWay;
        // A run counts down, shoots, waits paused under another screen, or has its last photos on their way to
        // the store.
        std::function<bool()> runUnderWay;
        // A run under way records the back camera into one Turbo movie, or counts down or waits to do so.
        std::function<bool()> recordingUnderWay;
        // A Turbo recording records, its count-down over.
        std::function<bool()> recording;
        // Photos shot are still on their way to the store.
        std::function<bool()> photosInFlight;
        // The screen over the camera is the review or the Library (with what they pushed), or Settings: each
        // shows what its request asks for (the review and the Library refresh with every import).
        std::function<bool()> photosShown;
        std::function<bool()> settingsShown;

        // Starts a run as Capture at Launch does (not a press of the shutter), unless the camera is refused or the
        // photo limit is reached.
        std::function<void()> startRun;
        std::function<void()> switchCamera;
        // Sets the camera up again for the 48 MP launch, unless an appearance has done so meanwhile.
        std::function<void()> setUpFor48MP;
        // The library button's screen (the Library with folders on, else the review).
        std::function<void()> openReview;
        std::function<void()> openSettings;
    };

    explicit OutsideRequests(Host host);

    void askForRun();
    // To the other camera, once more after what was asked before.
    void askForCameraSwitch();
    // The camera of this side, whatever was asked before it (the switches asked earlier are not made): a switch only
    // where the other camera is in use once the camera shows and runs.
    void askForCamera(bool back);
    void askFor48MP();
    // The lock screen's library button: the review opens once its shots are imported (importDone).
    void askForReviewAfterImport();
    void askForSettings();

    // The lock screen's shots are in the photo store.
    void importDone();
    // A moment at which what a request waits for may have come: the application became active, the camera
    // started, a screen over the camera closed or opened, a run (a Turbo recording) or a camera switch ended.
    void carryOutWhatIsDue();

    bool runAsked() const { return m_runAsked; }
    // A change of camera is still to be carried out (a switch, or a side that may need one).
    bool cameraAsked() const { return m_sideAsked.has_value() || m_switchesAsked > 0; }
    // Whether anything asked is still to be carried out (a review waiting for its import counts).
    bool anythingAsked() const;
    bool reviewAwaitsImport() const { return m_review == Review::AwaitingImport; }

private:
    enum class Review { NotAsked, AwaitingImport, Imported };

    // The camera's next step asked for, on a running camera with no switch under way: to the side asked for (a
    // switch only where the other camera is in use), then the switches asked after it, one at a time.
    void changeCamera();

    Host m_host;
    bool m_runAsked = false;
    std::optional<bool> m_sideAsked;   // the back camera (true) or the front one, asked before the switches
    int m_switchesAsked = 0;
    bool m_48MPAsked = false;
    Review m_review = Review::NotAsked;
    bool m_settingsAsked = false;
    bool m_carryingOut = false;
};
