#include "src/Classes/Capture/OutsideRequests.h"

#include "platform/foundation/Log.h"

#include <utility>

OutsideRequests::OutsideRequests(Host host) : m_host(std::move(host)) {}

void OutsideRequests::askForRun()
{
    if (m_host.runUnderWay()) {
        zlog::info("Capture at Launch asked for during a run: that run is the one asked for");
        return;
    }
    m_runAsked = true;
    carryOutWhatIsDue();
}

void OutsideRequests::askForCameraSwitch()
{
    m_switchesAsked += 1;
    carryOutWhatIsDue();
}

void OutsideRequests::askForCamera(bool back)
{
    // Where the camera ends does not depend on the switches asked before: they are not made at all.
    m_sideAsked = back;
    m_switchesAsked = 0;
    carryOutWhatIsDue();
}

void OutsideRequests::askFor48MP()
{
    m_48MPAsked = true;
    carryOutWhatIsDue();
}

void OutsideRequests::askForReviewAfterImport() { m_review = Review::AwaitingImport; }

void OutsideRequests::askForSettings()
{
    m_settingsAsked = true;
    carryOutWhatIsDue();
}

void OutsideRequests::importDone()
{
    if (m_review == Review::AwaitingImport)
        m_review = Review::Imported;
    carryOutWhatIsDue();
}

bool OutsideRequests::anythingAsked() const
{
    return m_runAsked || cameraAsked() || m_48MPAsked || m_review != Review::NotAsked || m_settingsAsked;
}

void OutsideRequests::changeCamera()
{
    if (m_sideAsked && *std::exchange(m_sideAsked, std::nullopt) != m_host.backCameraInUse())
        return m_host.switchCamera();
    if (m_switchesAsked == 0)
        return;
    m_switchesAsked -= 1;
    m_host.switchCamera();
}

void OutsideRequests::carryOutWhatIsDue()
{
    // What is carried out may itself bring a moment (a screen presented): this pass decides.
    if (m_carryingOut)
        return;
    m_carryingOut = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_carryingOut};

    // A screen asked for that is the one over the camera shows what was asked: nothing opens over it, and nothing
    // opens after it closes.
    if (m_review == Review::Imported && m_host.photosShown())
        m_review = Review::NotAsked;
    if (m_settingsAsked && m_host.settingsShown())
        m_settingsAsked = false;
    if (!m_host.cameraShows())
        return;

    // The camera a Turbo recording began with stays, as it is set up, until the recording has ended.
    const bool recording = m_host.recordingUnderWay();
    if (!recording && std::exchange(m_48MPAsked, false))
        m_host.setUpFor48MP();
    // One switch at a time, each on a running camera: the next waits for the camera to run again.
    if (cameraAsked() && !recording && m_host.cameraRuns() && !m_host.switchUnderWay())
        changeCamera();
    // Nothing opens over a run: the review waits for its end, and for its photos to be in the store.
    if (m_review == Review::Imported && !m_host.runUnderWay() && !m_host.photosInFlight()) {
        m_review = Review::NotAsked;
        m_host.openReview();
        return;
    }
    // Settings would pause a recording and begin it afresh on closing: it waits for its end.
    if (m_settingsAsked && !m_host.recording()) {
        m_settingsAsked = false;
        m_host.openSettings();
        return;
    }
    if (m_runAsked && m_host.cameraRuns() && !m_host.switchUnderWay()) {
        m_runAsked = false;
        // Begun meanwhile by the shutter: that run is the one asked for.
        if (!m_host.runUnderWay())
            m_host.startRun();
    }
}
