/*
 * Builds and drives one export of photos as a movie. initWithImages fixes the codes and the
 * destination. setValues or saveForSharing then make a VideoRecorder, start it and have it add the
 * images on a global queue. The recorder's stop and failure reports come back on the main queue as
 * delegate calls and one of two tagged alerts, and alertViewDidDismissWithButtonIndex routes each
 * alert's buttons by its tag. m_exporting allows one run at a time: it is set when a run starts
 * and cleared on stop, failure or cancel.
 */
#include "src/Classes/Export/ExportOptions.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotosError.h"
#include "src/Classes/Sharing/UnreadablePhotos.h"

#include <algorithm>

// Builds the options with the stored zoom, then the sharing option picks the codes. Any option
// other than 1, 2 or 3 leaves both codes at 0 and m_sharing false, so the finished movie takes the
// saved-to-library path.
std::shared_ptr<ExportOptions> ExportOptions::initWithImages(VideoRecorder::Photos images, int sharingOption)
{
    std::shared_ptr<ExportOptions> options(new ExportOptions);
    options->m_images = std::move(images);
    const int64_t zoom = UserDefaults::standardUserDefaults().integerForKey("EXPORT_ZOOM");
    // Only a stored zoom of 1, 2 or 3 is kept; any other value, such as 4 or -1, gives 0.
    options->m_videoZoom = zoom >= 1 && zoom <= 3 ? int(zoom) : 0;
    switch (sharingOption) {
    case 1:
        options->m_vidResolution = 4;
        options->m_frameRate = 5;
        options->m_sharing = true;
        break;
    case 2:
    case 3:
        options->m_vidResolution = 0;
        options->m_frameRate = 3;
        options->m_sharing = true;
        (sharingOption == 2 ? options->m_toMoviary : options->m_toClipora) = true;
        break;
    default: break;
    }
    return options;
}

void ExportOptions::setValues(int resolution, int frameRate, int order)
{
    // The refusal comes before the codes are stored, so a second call leaves the running export's
    // codes untouched.
    if (refusesAnotherStart())
        return;
    m_vidResolution = resolution;
    m_frameRate = frameRate;
    m_picSequence = order;
    startExport();
}

void ExportOptions::saveForSharing()
{
    if (refusesAnotherStart())
        return;
    // The recorder is made and started before the delegate hears index 1, so isExporting is
    // already true when it does.
    startExport();
    if (auto delegate = this->delegate())
        delegate->exportOptionsClickedButtonAtIndx(1);
}

bool ExportOptions::refusesAnotherStart() const
{
    // A second tap of Export would start a second writer beside the first, which Cancel could no longer reach.
    if (m_exporting)
        zlog::info("export: one runs already; this start is ignored");
    return m_exporting;
}

// The delegate, presenter and frame filter are handed over before startRecording, so the recorder
// has them from its first report on. Each run writes a file with a fresh UUID name.
void ExportOptions::startExport()
{
    m_exporting = true;
    m_videoRecorder = VideoRecorder::create();
    m_videoRecorder->setDelegate(weak_from_this());
    m_videoRecorder->setPresenter(m_presenter);
    m_videoRecorder->setFrameFilter(m_frameFilter);
    m_videoRecorder->startRecording(newUUIDString() + ".mov");
    VideoRecorder::Photos photos;
    // Order code 0 keeps the photos as given and 1 reverses them (A, B, C becomes C, B, A); any
    // other code leaves the list empty.
    if (m_picSequence == 0)
        photos = m_images;
    else if (m_picSequence == 1)
        photos.assign(m_images.rbegin(), m_images.rend());
    m_videoRecorder->setImages(std::move(photos));
    m_videoRecorder->setFrameRate(m_frameRate);
    m_videoRecorder->setVidResolution(m_vidResolution);
    m_videoRecorder->setVidZoom(m_videoZoom);
    // Only the first destination flag that is set counts, checked in this order. With none set,
    // m_sharing goes to the video-sharing-app setter; it is false when saving to the library.
    if (m_toInstagram)
        m_videoRecorder->setToInstagram(m_sharing);
    else if (m_toMoviary)
        m_videoRecorder->setToMoviary(m_sharing);
    else if (m_toClipora)
        m_videoRecorder->setToClipora(m_sharing);
    else if (m_forEmail)
        m_videoRecorder->setForEmail(true);
    else
        m_videoRecorder->setToVideoSharingApp(m_sharing);
    // The block holds its own pointer to the recorder, so the recorder lives until adding ends
    // even if m_videoRecorder is replaced.
    dispatch::globalQueue().async([recorder = m_videoRecorder] { recorder->startAddingImages(); });
}

void ExportOptions::cancelAndDismiss()
{
    if (auto delegate = this->delegate())
        delegate->hidePopup();
    if (m_videoRecorder) {
        zlog::info("cancel now");
        m_videoRecorder->cancelRecording();
    }
    // Cleared here rather than on a report from the recorder, so the next start is accepted at
    // once.
    m_exporting = false;
}

void ExportOptions::didStartRecording()
{
    if (auto delegate = this->delegate()) {
        delegate->addPopup();
        delegate->exportStarted();
    }
}

// self keeps the object alive until the block runs. The work moves to the main queue because
// m_exporting is touched only there.
void ExportOptions::didStopRecording(const std::filesystem::path& movie)
{
    auto self = shared_from_this();
    dispatch::mainQueue().async([self, movie] {
        self->m_exporting = false;
        self->m_movieURL = movie;
        // With no recorder the unreadable count is taken as 0, so no shortfall is reported.
        const size_t unreadable = self->m_videoRecorder ? self->m_videoRecorder->unreadablePhotos() : 0;
        const size_t photos = self->m_images.size();
        if (auto delegate = self->delegate())
            delegate->hidePopup();
        if (self->m_sharing) {
            // An Instagram export is not passed to exportToOther; every other sharing export is.
            if (auto delegate = self->delegate(); delegate && !self->m_toInstagram)
                delegate->exportToOther(movie);
            // The movie goes on without the photos it could not read; the person is told which share it lacks.
            if (unreadable > 0) {
                // This alert has no delegate and only OK, so dismissing it routes nothing.
                self->m_alert = std::make_shared<ui::AlertView>(
                    localized("Video Export Finished"), unreadablephotos::sentence(unreadable, photos),
                    std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
                self->m_alert->show();
            }
            return;
        }
        // With self as delegate and the finished tag, WATCH VIDEO (index 0) and BACK (index 1)
        // come back to alertViewDidDismissWithButtonIndex.
        self->m_alert = std::make_shared<ui::AlertView>(
            localized("Video Export Finished"),
            unreadablephotos::appended(
                localized("Your photos have been\nexported as a video and saved\nto your camera roll."), unreadable,
                photos),
            self, std::nullopt, std::vector<std::string>{localized("WATCH VIDEO"), localized("BACK")});
        self->m_alert->setTag(finishedAlertTag);
        self->m_alert->show();
    });
}

std::string ExportOptions::interruptedMessage(const Error& why)
{
    // The checks run in order and the first match wins, so the wide library range is tested only
    // after the specific space and access codes.
    if (why.domain == VideoRecorder::errorDomain && why.code == VideoRecorder::noReadablePhotoCode)
        return localized("Video export was interrupted: none of the photos could be read.");
    if (files::isOutOfSpace(why) || why.code == photos::WriteDiskSpace)
        return localized("Video export was interrupted: there is not enough space on your device.\nPlease delete "
                         "some photos or videos, then tap SAVE to export your video again.");
    if (why.code == photos::AccessUserDenied || why.code == photos::AccessGloballyDenied)
        return localized("Video export was interrupted: Zentrix may not save to your camera roll.\nPlease launch "
                         "Settings app, under Privacy->Photos, turn Zentrix ON, then tap SAVE again.");
    // Covers every library code from AccessGloballyDenied up to WriteFailed, inclusive, that the
    // earlier checks did not catch.
    if (why.code <= photos::WriteFailed && why.code >= photos::AccessGloballyDenied)
        return localized("Video export was interrupted: the camera roll did not take the video.\nTap SAVE to "
                         "export your video again.");
    return localized("Video export was interrupted.\nTap SAVE to export your video again.");
}

void ExportOptions::didFailRecordingWithError(const Error& why)
{
    auto self = shared_from_this();
    dispatch::mainQueue().async([self, why] {
        self->m_exporting = false;
        if (auto delegate = self->delegate())
            delegate->hidePopup();
        // The single OK comes back under the interrupted tag and ends the export through
        // exportFinished.
        self->m_alert = std::make_shared<ui::AlertView>(localized("Export Interrupted"), interruptedMessage(why), self,
                                                        std::nullopt, std::vector<std::string>{localized("OK")});
        self->m_alert->setTag(interruptedAlertTag);
        self->m_alert->show();
    });
}

// Nothing happens without a delegate, and alerts with other tags are ignored.
void ExportOptions::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex)
{
    auto delegate = this->delegate();
    if (!delegate)
        return;
    if (alert.tag() == finishedAlertTag) {
        // Index 1 is BACK; any other index, meaning WATCH VIDEO, plays the movie path stored by
        // didStopRecording.
        if (buttonIndex == 1)
            delegate->exportFinished();
        else
            delegate->playExportedVideo(m_movieURL);
    } else if (alert.tag() == interruptedAlertTag) {
        delegate->exportFinished();
    }
}
