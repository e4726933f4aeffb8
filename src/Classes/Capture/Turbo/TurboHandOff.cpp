/*
 * Connects the capture screen to the Turbo recorder. Setup, start, continue and stop calls go on
 * to the recorder, and the reports part is made the recorder's delegate before each setup or
 * continue, so the recorder's messages reach the screen on the main queue. setHost must come
 * first: every path that touches the screen locks the weak host and does nothing without it.
 * Opening the preview goes through loadPreviewForTurboMode, which waits while a movie or
 * thumbnails are still being made, then openWhenThumbnailsAreMade, which either offers to retry a
 * failed join or calls showTurboPreviewWindow. The preview screen is made once and kept until its
 * back button dismisses it.
 */
#include "src/Classes/Capture/Turbo/TurboHandOff.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Turbo/TurboHandOffHost.h"
#include "src/Classes/TurboRecorder/TurboThumbnails.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"

namespace {
// Interval of the repeating timer that checks whether the recording has finished, so the preview
// can open.
constexpr double thumbnailPollInterval = 0.1;
}

TurboHandOff::TurboHandOff(std::shared_ptr<ZTCaptureManager> recorder,
                           std::function<std::shared_ptr<TurboPreviewScreen>()> makeTurboPreview)
    : m_recorder(std::move(recorder)), m_makeTurboPreview(std::move(makeTurboPreview))
{
    // The reports part keeps the recorder only weakly, for its check of refused takes.
    m_reports->setRecorder(m_recorder);
}

void TurboHandOff::setHost(std::weak_ptr<TurboHandOffHost> host)
{
    // Both this object and the reports part hold the host weakly. The reports part needs it to
    // deliver the recorder's messages on the main queue.
    m_reports->setHost(host);
    m_host = std::move(host);
}

bool TurboHandOff::shouldStartBufferBasedCapture() const { return ZTCaptureManager::shouldStartBufferBasedCapture(); }

void TurboHandOff::setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> output)
{
    m_recorder->setVideoDataOutput(std::move(output));
}

std::weak_ptr<av::VideoDataOutputDelegate> TurboHandOff::sampleBufferDelegate() { return m_recorder; }

void TurboHandOff::setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(std::shared_ptr<av::CaptureDevice> device)
{
    // The reports part becomes the recorder's delegate before the format is set up, so a recording
    // started after this setup reports to the screen.
    m_recorder->setDelegate(m_reports);
    m_recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(device);
}

int64_t TurboHandOff::framesCount() const { return m_recorder->framesCount(); }

Image TurboHandOff::newestThumbnail() const
{
    // Gives an empty image when Turbo mode is off or nothing has been recorded. Otherwise it reads
    // the last thumbnail file, named by its index: with turbothumbnails::count of 10, it reads
    // "9.jpg" in the thumbs folder.
    if (!shouldStartBufferBasedCapture() || m_recorder->framesCount() <= 0)
        return {};
    const std::filesystem::path last =
        m_recorder->thumbsFolderPath() / (std::to_string(turbothumbnails::count - 1) + ".jpg");
    // A file that is missing or cannot be read also gives the empty image.
    return Image::withContentsOfFile(last).valueOr(Image());
}

void TurboHandOff::startRecording(std::shared_ptr<av::CaptureDevice> backCamera, TurboFramesAllowed allowed)
{
    // The camera is formatted and the delegate installed before the recorder starts a new
    // recording with the frames allowed.
    setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(std::move(backCamera));
    m_recorder->startNewRecording(allowed);
}

void TurboHandOff::continueRecording(std::shared_ptr<av::CaptureDevice> backCamera)
{
    // Unlike a start, no format setup happens here: only the delegate is set again, and the
    // recorder's continueSubSessionOnCamera takes the new lens.
    m_recorder->setDelegate(m_reports);
    m_recorder->continueSubSessionOnCamera(backCamera);
}

void TurboHandOff::stopRecording()
{
    // The indicator shows at once. A later finish or merge report from the recorder hides it on
    // the main queue.
    if (auto host = m_host.lock())
        host->showActivityIndicator();
    m_recorder->stopRecording();
}

void TurboHandOff::retryLastSubSessionExport() { m_recorder->retryLastSubSessionExport(); }

void TurboHandOff::checkForResumeAndLoadLastSession()
{
    // Only a recording left to resume pushes its frame count into the screen's counts; otherwise
    // the counts stay as they are.
    if (!m_recorder->shouldResumeExistingRecording())
        return;
    if (auto host = m_host.lock())
        host->updateCurrentFramesCountTo(m_recorder->framesCount());
}

bool TurboHandOff::isFinishingRecording() const
{
    // Thumbnail generation counts as finishing too, so anyone waiting for this to turn false also
    // waits for the thumbnails the preview shows.
    return m_recorder->isFinishingRecording() || m_recorder->isGeneratingThumbnails();
}

// A movie or thumbnails still being made are waited for on the run loop's clock, with the activity indicator
// shown, so the main thread stays free meanwhile and the preview never opens a movie half written.
void TurboHandOff::loadPreviewForTurboMode()
{
    auto host = m_host.lock();
    if (!host)
        return;
    // While anything is still finishing, the indicator shows and a timer polls. When nothing is
    // finishing, the preview path runs at once.
    if (isFinishingRecording()) {
        host->showActivityIndicator();
        // A wait already under way keeps its timer, so a second call only shows the indicator
        // again and two timers never both open the preview.
        if (m_thumbnailWait)
            return;
        std::weak_ptr<TurboHandOff> weak = weak_from_this();
        // The repeating timer holds the hand-off weakly and stops itself once the hand-off is
        // gone. While finishing goes on it only returns; when finishing ends it stops, clears
        // m_thumbnailWait so a later call can wait again, and opens.
        m_thumbnailWait = dispatch::Timer::scheduled(thumbnailPollInterval, true, [weak](dispatch::Timer& timer) {
            auto self = weak.lock();
            if (!self) {
                timer.invalidate();
                return;
            }
            if (self->isFinishingRecording())
                return;
            timer.invalidate();
            self->m_thumbnailWait.reset();
            self->openWhenThumbnailsAreMade();
        });
        return;
    }
    openWhenThumbnailsAreMade();
}

void TurboHandOff::openWhenThumbnailsAreMade()
{
    auto host = m_host.lock();
    if (!host)
        return;
    // Hides the indicator that a stop or the wait showed, whichever branch follows.
    host->hideActivityIndicator();
    // A failed last export asks before anything opens. The alert's answer goes to the host's one
    // alert handler, not back here.
    if (m_recorder->isLastExportFailed()) {
        // An alert is no screen over the camera: under it the capture screen is the camera again, which takes what is
        // asked from outside (a run, a quit's stop) once it is answered. "NO" covers it again with the preview;
        // "Process" leaves it to show.
        host->setIsVisible(true);
        auto alert = std::make_shared<ui::AlertView>(
            localized("Process Last Session ?"),
            localized(
                "There was an error with Processing of your photos from last shoot. Do you want to retry Processing ?"),
            host->alertDelegate(), localized("NO"), std::vector<std::string>{localized("Process")});
        // The tag lets that shared handler tell this alert's answer from the screen's other
        // alerts.
        alert->setTag(capturescreen::tagTurboJoinRetry);
        alert->show();
        return;
    }
    showTurboPreviewWindow();
}

void TurboHandOff::showTurboPreviewWindow()
{
    auto host = m_host.lock();
    if (!host)
        return;
    if (!m_turboPreviewController) {
        // A missing factory, or one that returns null, leaves the camera visible. The controller
        // stays empty, so the next call tries the factory again.
        m_turboPreviewController = m_makeTurboPreview ? m_makeTurboPreview() : nullptr;
        if (!m_turboPreviewController) {
            zlog::warning("Turbo: no preview screen to open");
            host->setIsVisible(true);
            return;
        }
        // The preview reports back to this object weakly and is kept across openings until the
        // back button releases it.
        m_turboPreviewController->setDelegate(weak_from_this());
    }
    std::weak_ptr<TurboHandOff> weak = weak_from_this();
    // Reads the recorder's movie path, thumbs folder, sub-session infos and frame count when it
    // runs, not when it is made. The weak capture lets it skip quietly if the hand-off or its
    // preview is gone by then.
    auto load = [weak] {
        auto self = weak.lock();
        if (!self || !self->m_turboPreviewController)
            return;
        const auto& recorder = *self->m_recorder;
        self->m_turboPreviewController->loadPreviewForFileAtPath(
            recorder.filePath(), recorder.thumbsFolderPath(), recorder.getSubSessionsInfos(), recorder.framesCount());
    };
    // A preview with a view controller is presented over the camera and loaded once the
    // presentation completes. One without a view controller is loaded at once, and the camera
    // stays visible.
    if (auto screen = m_turboPreviewController->viewController()) {
        host->setIsVisible(false);
        host->presentTurboPreview(screen, load);
    } else {
        host->setIsVisible(true);   // nothing covers the camera
        load();
    }
}

void TurboHandOff::turboPreviewControllerDidFinishWithCurrentSession()
{
    // The screen's counts go to zero before the recorder deletes the session's data.
    if (auto host = m_host.lock())
        host->updateCurrentFramesCountTo(0);
    m_recorder->deleteCurrentSessionData();
    std::weak_ptr<TurboHandOff> weak = weak_from_this();
    // The review button is refreshed on a later main-queue pass, after the deletion and this
    // delegate call have returned.
    dispatch::mainQueue().async([weak] {
        if (auto self = weak.lock())
            if (auto host = self->m_host.lock())
                host->updateReviewButtonState();
    });
}

void TurboHandOff::turboPreviewControllerDidPressBackButton()
{
    auto host = m_host.lock();
    if (!host)
        return;
    std::weak_ptr<TurboHandOff> weak = weak_from_this();
    // The preview is released, and the camera marked visible, only once the dismissal completes. A
    // reopening during the animation still finds the same preview.
    host->dismissTurboPreview([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_turboPreviewController.reset();
        if (auto host = self->m_host.lock())
            host->setIsVisible(true);
    });
}
