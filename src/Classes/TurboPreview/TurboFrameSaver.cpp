#include "src/Classes/TurboPreview/TurboFrameSaver.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/av/media/codec/FrameTimes.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotosError.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/Review/ReviewSaving.h"
#include "src/Classes/TurboPreview/DoughnutProgressView.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"

#include <cstdio>

namespace {

constexpr double ringSide = 100;
// As the platform saves a picture: a JPEG of good quality with its orientation recorded.
constexpr double frameQuality = 0.9;

void showAlert(const std::string& title, const std::string& message)
{
    auto alert = std::make_shared<ui::AlertView>(localized(title), message, std::weak_ptr<ui::AlertViewDelegate>{},
                                                 localized("OK"));
    alert->show();
}

// A library failure told as the review's saves tell it (not enough space, access denied, ...), after what a batch
// saved (`savedCount`): the library's own message names files of its own, which goes to the log.
void showSaveFailure(const Error& error, const std::string& savedCount = {})
{
    zlog::warning("Turbo: frame not saved: ", error.message);
    if (auto text = ReviewSaving::saveErrorAlert(error.code))
        showAlert(text->first, savedCount + text->second);
}

// How the record names a frame handed to the library: by its index and by its picture as it was handed (its
// pixels and how it is turned), so that an entry made for another movie at that index (the last stretch shown on its
// own while its join is due, or a recording since erased) never counts for this one.
std::optional<std::string> frameVariant(int64_t frameIndex, const Image& image)
{
    Result<BitmapRef> bitmap = image.bitmap();
    if (!bitmap || !*bitmap)
        return std::nullopt;
    uint64_t hash = 0xcbf29ce484222325u;   // FNV-1a
    auto mix = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3u;
    };
    for (int value : {(*bitmap)->width, (*bitmap)->height, int(image.orientation())})
        for (int shift = 0; shift < 32; shift += 8)
            mix(uint8_t(uint32_t(value) >> shift));
    for (uint8_t byte : (*bitmap)->pixels)
        mix(byte);
    char name[64];
    std::snprintf(name, sizeof name, "frame %lld %016llx", static_cast<long long>(frameIndex),
                  static_cast<unsigned long long>(hash));
    return std::string(name);
}

// The frame goes to the library with its record written first; `done` hears the library's answer on the main queue.
void handFrameToLibrary(const std::filesystem::path& record, const std::string& variant, const Image& image,
                        std::function<void(Result<void>)> done)
{
    auto unencoded = std::make_shared<std::optional<Error>>();
    photolibraryrecord::handToLibrary(
        record, variant,
        [image, unencoded](photos::AssetCreationRequest& request, const std::string&) {
            Result<plist::Data> jpeg = encodeImage(image, ImageFormat::Jpeg, frameQuality);
            if (!jpeg) {
                // Left without its photo the request fails the change.
                *unencoded = jpeg.error();
                return;
            }
            request.addResourceWithType(photos::ResourceType::Photo, std::move(*jpeg));
        },
        [unencoded, done = std::move(done)](Result<void> saved) {
            if (const std::optional<Error>& failure = *unencoded)
                saved =
                    photos::photosError(photos::WriteInvalidData, "the frame cannot be encoded: " + failure->message);
            dispatch::mainQueue().async([done, saved] { done(saved); });
        });
}

}

std::shared_ptr<TurboFrameSaver> TurboFrameSaver::create()
{
    std::shared_ptr<TurboFrameSaver> saver(new TurboFrameSaver());
    saver->m_quitObserver = NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillTerminateNotification, nullptr,
        [weak = std::weak_ptr<TurboFrameSaver>(saver)](const Notification&) {
            if (auto self = weak.lock())
                self->finishBeforeQuit();
        });
    return saver;
}

TurboFrameSaver::~TurboFrameSaver()
{
    if (m_quitObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_quitObserver);
}

void TurboFrameSaver::finishBeforeQuit()
{
    const double seconds = std::min(ReviewSaving::quitSaveSeconds, ui::Application::shared().secondsLeftForQuitWork());
    if (!isSaving() || dispatch::RunLoop::main().runUntil([this] { return !isSaving(); }, seconds))
        return;
    m_quitting = true;
    if (!m_batch) {
        zlog::warning("Turbo: the process ends before the frame shown is saved to the photo library");
        return;
    }
    zlog::warning("Turbo: the process ends before the batch of ", m_batch->frames.size(),
                  " frames is saved to the photo library: ", m_batch->next,
                  " are done, the others stay in the recording (a save done again saves only those)");
}

void TurboFrameSaver::open(const TurboBurst& burst)
{
    m_burst = burst;
    m_record = TurboRecordingFiles::savedToLibraryOf(burst.moviePath);
    m_asset = av::Asset::create(burst.moviePath);
    m_generator = av::AssetImageGenerator::create(m_asset);
    m_generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    m_generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    m_infoForLastSavedIndex.reset();
    // Each frame is found at its own time, as the preview steps to it: the recorder stamps frames with the
    // camera's clock, whose pace wanders (a slow first frame, a busy moment), so times spread evenly over the
    // movie land on a neighbour or on the same frame again and again.
    m_frameTimes.clear();
    auto tracks = m_asset->tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return;
    auto times = av::readFrameTimes(burst.moviePath, tracks.front()->streamIndex());
    if (!times) {
        zlog::warning("Turbo: the frames of ", burst.moviePath.string(), " cannot be listed: ", times.error().message);
        return;
    }
    m_frameTimes = std::move(*times);
}

void TurboFrameSaver::close()
{
    m_infoForLastSavedIndex.reset();
    m_generator.reset();
    m_asset.reset();
    m_frameTimes.clear();
}

ImageOrientation TurboFrameSaver::orientationOfFrame(int64_t frameIndex)
{
    if (!m_infoForLastSavedIndex || !turboframes::contains(*m_infoForLastSavedIndex, frameIndex))
        m_infoForLastSavedIndex = turboframes::subSessionForFrame(m_burst.subSessionInfos, frameIndex);
    return turboframes::imageOrientationForSubSession(m_infoForLastSavedIndex);
}

Image TurboFrameSaver::grabFrame(int64_t frameIndex)
{
    if (!m_generator || frameIndex < 0 || frameIndex >= m_burst.framesCount)
        return {};
    if (uint64_t(frameIndex) >= m_frameTimes.size()) {
        zlog::warning("Turbo: frame ", frameIndex, " of ", m_burst.moviePath.string(), " is not in the movie (",
                      m_frameTimes.size(), " frames)");
        return {};
    }
    auto grabbed = m_generator->copyImageAtTime(m_frameTimes[size_t(frameIndex)]);
    if (!grabbed || !grabbed->image) {
        zlog::warning("Turbo: frame ", frameIndex, " of ", m_burst.moviePath.string(),
                      " cannot be read: ", grabbed ? std::string("no picture") : grabbed.error().message);
        return {};
    }
    return imageFromFrame(*grabbed->image).withOrientation(orientationOfFrame(frameIndex), 1.0);
}

void TurboFrameSaver::saveFrame(const TurboBurst& burst, int64_t frameIndex)
{
    if (isSaving())
        return;
    open(burst);
    const Image image = grabFrame(frameIndex);
    const std::optional<std::string> variant = image ? frameVariant(frameIndex, image) : std::nullopt;
    const std::filesystem::path record = m_record;
    close();
    if (!variant) {
        showAlert("Error", localized("This frame could not be read from the recording."));
        return;
    }
    if (photolibraryrecord::inLibrary(record, *variant)) {
        showAlert("Already Saved", localized("This photo is already in your camera roll."));
        return;
    }
    m_savingFrame = true;
    handFrameToLibrary(record, *variant, image, [weak = weak_from_this()](const Result<void>& result) {
        if (auto self = weak.lock())
            self->m_savingFrame = false;
        if (!result) {
            showSaveFailure(result.error());
            return;
        }
        zlog::info("image saved.");
        showAlert("Saved Successfully", localized("Current Photo saved to Camera Roll"));
    });
}

void TurboFrameSaver::saveFrames(const TurboBurst& burst, std::vector<int64_t> frameIndexes,
                                 std::shared_ptr<ui::View> host)
{
    if (isSaving() || !host)
        return;
    open(burst);
    m_batch = Batch{.frames = std::move(frameIndexes), .next = 0, .unreadable = {}, .savedBefore = 0, .host = host};
    prepareProgressView(*host);
    host->setUserInteractionEnabled(false);
    saveToCameraRollNextFrame();
}

void TurboFrameSaver::prepareProgressView(ui::View& host)
{
    m_progressView = std::make_shared<DoughnutProgressView>(Rect{0, 0, ringSide, ringSide});
    m_progressView->setCenter(host.bounds().center());
    // Centred on the screen however it turns while the frames are saved.
    m_progressView->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                                        | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    m_progressView->setLineWidthFraction(0.15);
    m_progressView->setAnimationDuration(0.3);
    m_progressView->setAccessibilityIdentifier("turboSaveProgress");
    host.addSubview(m_progressView);
}

void TurboFrameSaver::saveToCameraRollNextFrame()
{
    if (m_quitting)
        return;
    Batch& batch = *m_batch;
    while (batch.next < batch.frames.size()) {
        const int64_t frameIndex = batch.frames[batch.next];
        const Image image = grabFrame(frameIndex);
        const std::optional<std::string> variant = image ? frameVariant(frameIndex, image) : std::nullopt;
        if (!variant || photolibraryrecord::inLibrary(m_record, *variant)) {
            // An unreadable frame is skipped and told at the end; one the library holds is not saved again.
            if (variant)
                ++batch.savedBefore;
            else
                batch.unreadable.push_back(frameIndex);
            ++batch.next;
            m_progressView->setPercentage(float(batch.next) / float(batch.frames.size()));
            continue;
        }
        std::weak_ptr<TurboFrameSaver> weak = weak_from_this();
        handFrameToLibrary(m_record, *variant, image, [weak](const Result<void>& result) {
            if (auto self = weak.lock())
                self->frameSaved(result);
        });
        return;
    }
    endBatch(std::nullopt);
}

void TurboFrameSaver::frameSaved(const Result<void>& result)
{
    if (!m_batch)
        return;
    if (!result) {
        endBatch(result.error());
        return;
    }
    ++m_batch->next;
    m_progressView->setPercentage(float(m_batch->next) / float(m_batch->frames.size()));
    saveToCameraRollNextFrame();
}

void TurboFrameSaver::endBatch(const std::optional<Error>& failure)
{
    Batch batch = std::move(*m_batch);
    m_batch.reset();
    close();
    if (m_progressView) {
        m_progressView->removeFromSuperview();
        m_progressView.reset();
    }
    if (auto host = batch.host.lock())
        host->setUserInteractionEnabled(true);
    if (failure) {
        // The frames saved before stay in the library, and the alert says how many; the batch does not resume.
        const size_t inLibrary = batch.next - batch.unreadable.size();
        showSaveFailure(*failure, ReviewSaving::savedCountText(inLibrary, batch.frames.size(), batch.savedBefore));
        return;
    }
    if (!batch.unreadable.empty()) {
        showAlert("Error",
                  std::to_string(batch.unreadable.size()) + " "
                      + localized("of the selected frames could not be read from the recording and were not saved."));
        return;
    }
    std::string message = localized("All selected photos are saved to Camera Roll");
    if (batch.savedBefore > 0) {
        zlog::info("Turbo: ", batch.savedBefore, " of the ", batch.frames.size(),
                   " frames were in the photo library already");
        char before[160];
        std::snprintf(before, sizeof before, localized("%d of them were there already.").c_str(),
                      int(batch.savedBefore));
        message += std::string("\n") + before;
    }
    showAlert("Saved Successfully", message);
    zlog::info("All Images SAVED.");
}
