/*
 * Makes a movie from a list of photos and hands it to the photo library or to a sharing target.
 * startRecording creates the writer for tmp.mov in a fresh private folder. startAddingImages picks
 * the orientation and frame size, then addNextImage runs on the main queue, one photo per step.
 * Worker threads prepare upcoming frames through makeFrame, an optional filter runs, and
 * addImageFrame appends each frame, creating the input and session on the first one. At the end,
 * stopRecording closes the session, stopRecording2 moves the file into the Library folder, and
 * filterVideoFinished sends it on. m_mutex guards the writer, adaptor, output path and temporary
 * folder. Each step checks m_cancelled, and handleFail cancels the writer and reports to the
 * delegate.
 */
#include "src/Classes/Export/VideoRecorder.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PrivateTemporaryFolder.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/ResourceType.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/ViewController.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Export/ImageTransforms.h"
#include "src/Classes/Keys.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace {

// Pause after each appended frame before the next photo is taken up.
constexpr double stepPause = 0.1;   // seconds between two photos on the main queue
// How many photos past the current one are prepared at once. With 3, up to four futures exist
// while the current frame is taken.
constexpr size_t readAheadFrames = 3;

// Premultiplied RGBA (the bitmap's order) to premultiplied BGRA (the writer's).
void copySwappingRedAndBlue(const Bitmap& bitmap, av::PixelBuffer& buffer)
{
    // The destination stride comes from the buffer's bytesPerRow, so padded rows are handled. The
    // caller makes sure the buffer is at least the bitmap's size.
    for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* from = bitmap.row(y);
        uint8_t* to = buffer.baseAddress() + size_t(y) * buffer.bytesPerRow();
        for (int x = 0; x < bitmap.width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
}

}

VideoRecorder::~VideoRecorder()
{
    // A writer still writing is cancelled, and the temporary folder is dropped, when the recorder
    // goes away.
    if (m_assetWriter && m_assetWriter->status() == av::AssetWriter::Status::Writing)
        m_assetWriter->cancelWriting();
    removeTemporaryFolder();
}

Size VideoRecorder::resolutionToSize(int code, bool portrait)
{
    Size size;
    // Example: code 2 in portrait gives 1080x1920. Any unlisted code gives 640x360, swapped the
    // same way for portrait.
    switch (code) {
    case 1: size = {1280, 720}; break;
    case 2: size = {1920, 1080}; break;
    case 3: size = {3840, 2160}; break;
    case 4: size = {480, 360}; break;
    default: size = {640, 360}; break;
    }
    return portrait ? Size{size.height, size.width} : size;
}

float VideoRecorder::framesToFloat(int code)
{
    static constexpr float rates[] = {60, 50, 48, 30, 24, 20, 15, 10, 4, 2, 1, 0.5f, 1.0f / 3, 0.25f};
    // Example: code 3 gives 30 fps. Code 11 gives 0.5 fps, so each photo lasts 2 seconds. Codes
    // outside the table give 1 fps.
    return code >= 0 && code < int(std::size(rates)) ? rates[code] : 1;
}

double VideoRecorder::zoomScale(int code)
{
    static constexpr double scales[] = {1.0, 1.5, 1.75, 2.0};
    // Codes 0 to 3 give the zoom factor; any other code gives 1.0, which makeFrame treats as no
    // zoom.
    return code >= 0 && code < int(std::size(scales)) ? scales[code] : 1.0;
}

fs::path VideoRecorder::getLibraryPathForFile(const std::string& name) { return paths::library() / name; }

fs::path VideoRecorder::outputURL() const
{
    // Read under m_mutex, because stopRecording2, saveVideo's completion and handleFail change the
    // path.
    std::lock_guard lock(m_mutex);
    return m_outputURL;
}

bool VideoRecorder::isWriting() const
{
    std::lock_guard lock(m_mutex);
    return m_assetWriter && m_assetWriter->status() == av::AssetWriter::Status::Writing;
}

void VideoRecorder::startRecording(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    // The Library path is set even if the writer fails below. Without a writer, addNextImage
    // reports "the writer could not be made".
    m_libraryPath = getLibraryPathForFile(name);
    Result<fs::path> tmp = privatetemporaryfolder::privateTmp();
    if (!tmp) {
        zlog::error("movie: ", tmp.error().message);
        return;
    }
    m_temporaryFolder = WriterFolder::make(*tmp, temporaryFolderPrefix);
    if (!m_temporaryFolder)
        return;
    // The writer only ever writes inside the new folder. stopRecording2 later moves the file out
    // of it.
    auto writer = av::AssetWriter::create(m_temporaryFolder->path() / "tmp.mov", av::FileType::QuickTimeMovie);
    if (!writer) {
        zlog::error("movie: the writer cannot be made: ", writer.error().message);
        return;
    }
    m_assetWriter = *writer;
}

int VideoRecorder::detectVideoOrientation(const Photos& photos)
{
    int portrait = 0, landscape = 0;
    for (const auto& photo : photos) {
        // The header or a DNG's directories tell the size; the pixels are not decoded.
        Result<Size> size = photo ? photo->photoFullShownSize() : Result<Size>(makeError("no photo"));
        if (!size)
            continue;
        ++(size->height > size->width ? portrait : landscape);
    }
    // A tie, including an empty list, gives portrait (1). Example: three portrait photos and three
    // landscape ones give 1.
    return portrait >= landscape ? 1 : 0;
}

void VideoRecorder::startAddingImages()
{
    auto self = shared_from_this();
    // The delegate hears of the start on the main queue unless a cancel came first.
    dispatch::mainQueue().async([self] {
        if (self->m_cancelled)
            return;
        if (auto delegate = self->delegate())
            delegate->didStartRecording();
    });
    m_videoOrientation = detectVideoOrientation(m_images);
    const Size size = resolutionToSize(m_vidResolution, m_videoOrientation == 1);
    const float fps = framesToFloat(m_frameRate);
    zlog::info("video resolution size ", size.width, "x", size.height, ", ", fps);
    // Example: 24 fps gives 0.0417 seconds per photo. The first step is posted at index 0.
    const double duration = 1.0 / double(fps);
    dispatch::mainQueue().async([self, duration, size] { self->addNextImage(duration, size, 0); });
}

Result<Image> VideoRecorder::makeFrame(const PhotoItem& photo, Size size, int resolution, int zoom, bool stamp)
{
    Result<Size> shown = photo.photoFullShownSize();
    if (!shown)
        return shown.error();
    // Decoded no larger than the frame needs: a 12-megapixel JPEG for a 1080p frame is read at half size.
    Result<Image> full = photo.readPhotoFull(std::max(1, ImageTransforms::decodeLongSideFor(*shown, size)));
    if (!full)
        return full.error();
    const ImageOrientation orientation = full->orientation();
    Result<Image> frame = makeError("");
    // For resolution code 3 the picture goes to the unrounded scaler as read, without the turn and
    // the stamp used by the other codes.
    if (resolution == 3) {
        frame = ImageTransforms::imageByScalingUpProportionallyToSize(*full, size);
    } else {
        // The stored bitmap is turned before it is scaled, never after: scaling draws a picture upright already.
        Result<Image> upright = orientation == ImageOrientation::Down
            ? ImageTransforms::imageRotatedByDegrees(*full, 180)
            : Result<Image>(*full);
        if (!upright)
            return upright.error();
        // The full-size decode is released before scaling, so only the upright copy and the frame
        // are held.
        full = Image();
        frame = ImageTransforms::imageByScalingProportionallyToSize(*upright, size);
        if (frame && stamp)
            frame = capturestamp::stamped(std::move(*frame), photo);
    }
    if (!frame)
        return frame.error();
    // Zoom is applied last, to the finished frame, so the stamp is zoomed with it.
    if (const double scale = zoomScale(zoom); scale != 1.0)
        frame = ImageTransforms::imageByScalingByFactor(*frame, scale);
    return frame;
}

Result<Image> VideoRecorder::frameAt(size_t index, Size size) const
{
    // Runs on worker threads through the read-ahead futures. It reads only m_images and the
    // settings, and the timestamp setting is read again on each call.
    const std::shared_ptr<PhotoItem>& photo = m_images[index];
    if (!photo)
        return makeError("no photo");
    return makeFrame(*photo, size, m_vidResolution, m_vidZoom,
                     UserDefaults::standardUserDefaults().boolForKey(keys::timestamps));
}

void VideoRecorder::addNextImage(double duration, Size size, size_t index)
{
    if (m_cancelled)
        return;
    // Before the first frame the session has not started, so a writer that exists but is not yet
    // writing is allowed only while m_framesAdded is 0.
    if (!isWriting() && (m_framesAdded > 0 || !m_assetWriter)) {
        handleFail(m_assetWriter && m_assetWriter->error().code != 0
                       ? m_assetWriter->error()
                       : makeError(m_assetWriter ? "the writer stopped writing" : "the writer could not be made"));
        return;
    }
    if (index >= m_images.size()) {
        // Every photo unreadable gets its own error code. A list with no photos at all instead
        // reaches stopRecording, which fails with "nothing to write".
        if (m_framesAdded == 0 && m_unreadable > 0) {
            handleFail(makeError("none of the " + std::to_string(m_images.size()) + " photos could be read",
                                 noReadablePhotoCode, errorDomain));
            return;
        }
        stopRecording();
        return;
    }
    if (index > 0)
        zlog::info(index, "/", m_images.size());
    m_frameDuration = duration;
    const std::shared_ptr<PhotoItem>& photo = m_images[index];
    // The next photos are read and scaled on worker threads while this one is filtered and encoded; a few at
    // most, so memory holds only those frames.
    for (size_t next = m_readAhead.empty() ? index : m_readAhead.back().first + 1;
         next < m_images.size() && next <= index + readAheadFrames; ++next)
        m_readAhead.emplace_back(next,
                                 std::async(std::launch::async, [this, size, next] { return frameAt(next, size); }));
    Result<Image> frame = makeError("the frame was not made");
    // The frame for this index is taken only if it heads the queue; otherwise it stays the "not
    // made" error and is counted unreadable.
    if (!m_readAhead.empty() && m_readAhead.front().first == index) {
        frame = m_readAhead.front().second.get();
        m_readAhead.pop_front();
    }
    auto self = shared_from_this();
    if (!frame) {
        // Left out and counted, never in silence: the export's end says how many, as trying again cannot bring them.
        zlog::error("movie: photo ", index + 1, " cannot be read; left out: ", frame.error().message);
        ++m_unreadable;
        // The next photo is posted without the pause. Times come from m_framesAdded, so a skipped
        // photo leaves no gap in the movie.
        dispatch::mainQueue().async([self, duration, size, index] { self->addNextImage(duration, size, index + 1); });
        return;
    }
    auto append = [self, duration, size, index](Image filtered) {
        if (self->m_cancelled)
            return;
        const MediaTime time =
            MediaTime::make(int64_t(std::trunc(duration * double(self->m_framesAdded) * 1000.0)), 1000);
        if (Result<void> added = self->addImageFrame(filtered, time, size); !added) {
            self->handleFail(added.error());
            return;
        }
        ++self->m_framesAdded;
        dispatch::mainQueue().after(stepPause,
                                    [self, duration, size, index] { self->addNextImage(duration, size, index + 1); });
    };
    if (m_frameFilter)
        m_frameFilter(*photo, std::move(*frame), [append](Image filtered) {
            dispatch::mainQueue().asyncOrRunHere([append, filtered] { append(filtered); });
        });
    else
        append(std::move(*frame));
}

Result<void> VideoRecorder::addImageFrame(const Image& frame, const MediaTime& time, Size size)
{
    // A frame not marked Up is redrawn upright at its shown size, because the buffer copy takes
    // the bitmap as stored.
    Result<Image> upright = frame.orientation() == ImageOrientation::Up
        ? Result<Image>(frame)
        : imageResizedUpright(frame, int(frame.size().width), int(frame.size().height));
    if (!upright)
        return upright.error();
    Result<BitmapRef> bitmap = upright->bitmap();
    if (!bitmap)
        return bitmap.error();
    if ((*bitmap)->isEmpty())
        return makeError("an empty frame");

    std::lock_guard lock(m_mutex);
    if (!m_assetWriter)
        return makeError("no writer");
    // The input, adaptor and session are created on the first frame. For raw frames
    // m_frameDuration may still be 0, and then the rate setting is used.
    if (!m_adaptor) {
        av::VideoSettings settings;
        settings.codec = av::VideoCodec::H264;
        settings.width = int(size.width);
        settings.height = int(size.height);
        settings.expectedSourceFrameRate = m_frameDuration > 0 ? 1.0 / m_frameDuration : framesToFloat(m_frameRate);
        auto input = av::AssetWriterInput::createVideo(settings);
        input->setExpectsMediaDataInRealTime(false);
        // The 1000 time scale matches the millisecond times built in addNextImage, stopRecording
        // and RawFrameSource.
        input->setMediaTimeScale(1000);
        m_adaptor = av::AssetWriterInputPixelBufferAdaptor::create(input, {av::PixelFormat::BGRA32, 0, 0});
        m_assetWriter->addInput(input);
        if (!m_assetWriter->startWriting())
            return m_assetWriter->error();
        // The session starts at 0, where the first frame's time also is.
        m_assetWriter->startSessionAtSourceTime(MediaTime::make(0, 1000));
    }
    // The writer converts the frame while appending, so the buffer goes back to the pool as soon as the append
    // returns; a frame of another size (from a filter) gets a buffer of its own.
    const Bitmap& pixels = **bitmap;
    auto pool = m_adaptor->pixelBufferPool();
    std::shared_ptr<av::PixelBuffer> buffer = pool ? pool->createPixelBuffer() : nullptr;
    if (!buffer || buffer->width() != pixels.width || buffer->height() != pixels.height)
        buffer = av::PixelBuffer::create(pixels.width, pixels.height, av::PixelFormat::BGRA32);
    copySwappingRedAndBlue(pixels, *buffer);
    // Never dropped: an input that takes no frame fails the movie rather than leave a photo out.
    if (!m_adaptor->assetWriterInput()->isReadyForMoreMediaData())
        return makeError("the writer takes no more frames");
    if (!m_adaptor->appendPixelBuffer(*buffer, time))
        return makeError("the frame was not written: " + m_assetWriter->error().message, m_assetWriter->error().code);
    // Kept so stopRecording can end the session one frame period after the last frame.
    m_lastFrameTime = time;
    return {};
}

void VideoRecorder::stopRecording()
{
    zlog::info("writing has been stopped");
    std::unique_lock lock(m_mutex);
    const auto status = m_assetWriter ? m_assetWriter->status() : av::AssetWriter::Status::Unknown;
    // A cancelled writer ends quietly; cancelRecording has already cleaned up.
    if (status == av::AssetWriter::Status::Cancelled)
        return;
    if (status != av::AssetWriter::Status::Writing) {
        // The lock is released first, because handleFail takes m_mutex itself.
        lock.unlock();
        handleFail(makeError("Cannot create file because there was nothing to write. " + std::to_string(int(status))));
        return;
    }
    zlog::info("AssetWriter Status: ", int(status));
    m_adaptor->assetWriterInput()->markAsFinished();
    // The last photo is shown for one frame period like the others.
    m_assetWriter->endSessionAtSourceTime(
        m_lastFrameTime + MediaTime::make(std::max<int64_t>(1, int64_t(std::trunc(m_frameDuration * 1000.0))), 1000));
    auto self = shared_from_this();
    // The writer is captured by value, so the completion reads this writer's status even if
    // handleFail has reset m_assetWriter meanwhile.
    auto writer = m_assetWriter;
    writer->finishWriting(
        [self, writer] { self->stopRecording2(writer->status() == av::AssetWriter::Status::Completed); });
}

void VideoRecorder::stopRecording2(bool completed)
{
    if (m_cancelled)
        return;
    std::optional<Error> failure;
    {
        std::lock_guard lock(m_mutex);
        // The writer's error code is kept in the failure passed to handleFail.
        if (!completed) {
            const Error written = m_assetWriter ? m_assetWriter->error() : makeError("no writer");
            failure = makeError("Writing FAILURE " + written.message, written.code);
        } else {
            // A rename within the home: the movie appears whole or not at all. It goes from where it was written,
            // wherever a person has moved the folder meanwhile.
            Result<void> moved = beneath::makeFolders(m_libraryPath.parent_path());
            // The Library folder is created first. The move is tried only if that succeeded.
            if (moved)
                moved = m_assetWriter->moveOutputTo(m_libraryPath);
            if (!moved)
                failure =
                    makeError("the movie cannot be moved to " + m_libraryPath.string() + ": " + moved.error().message,
                              moved.error().code);
            else
                m_outputURL = m_libraryPath;
        }
    }
    // The failure is handled after the lock is released, because handleFail locks m_mutex.
    if (failure) {
        handleFail(*failure);
        return;
    }
    removeTemporaryFolder();
    // A cancel can arrive during the move, so it is checked again after the file reaches the
    // Library folder.
    if (m_cancelled) {
        // Cancelled while the movie was moved: it goes again.
        (void)beneath::remove(m_libraryPath);
        return;
    }
    filterVideoFinished();
}

void VideoRecorder::filterVideoFinished()
{
    const fs::path movie = outputURL();
    // With no destination flag set, the movie goes to the photo library, and saveVideo tells the
    // delegate when that is done.
    if (!m_toVideoSharingApp && !m_toInstagram && !m_toMoviary && !m_toClipora && !m_forEmail) {
        saveVideo();
        return;
    }
    if (auto delegate = this->delegate())
        delegate->didStopRecording(movie);
    // The delegate is told before any target is opened. With the sharing-app flag nothing more
    // happens here, and the same holds for the two other target flags, which also skip mail.
    if (m_toVideoSharingApp)
        return;
    if (m_toInstagram)
        saveToInstagram(movie);
    else if (!m_toMoviary && !m_toClipora)
        sendVideoWithEmail(movie);
}

void VideoRecorder::saveToClipora(const fs::path& movie)
{
    zlog::info("filePath ", movie.string(), ", ", m_outputURL.string());
    // The whole movie, up to photos::largestMovieBytes, is read into memory and put on the general
    // pasteboard as public.movie before the URL is opened.
    Result<plist::Data> bytes = files::readFile(movie, photos::largestMovieBytes);
    if (!bytes) {
        zlog::error("The movie for Clipora cannot be read: ", bytes.error().message);
        return;
    }
    Pasteboard::general().setItems({{"public.movie", std::move(*bytes)}});
    ui::Application::shared().openURL("clipora://");
}

void VideoRecorder::saveFileInCameraRoll(const fs::path& movie)
{
    // Nothing waits on this save; a failure is only logged.
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [movie] {
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Video,
                                                                                         movie);
        },
        [movie](Result<void> saved) {
            if (!saved)
                zlog::error("The movie ", movie.filename().string(),
                            " was not saved to the photo library: ", saved.error().message);
        });
}

void VideoRecorder::saveToInstagram(const fs::path& movie)
{
    auto self = shared_from_this();
    dispatch::mainQueue().async([self, movie] {
        auto controller = std::make_shared<DocumentInteractionController>(movie);
        controller->setUTI("com.apple.quicktime-movie");
        controller->setAnnotation({{"InstagramCaption", localized("Clicked with Zentrix App")}});
        // The controller is kept in a member so it stays alive while its menu is shown. Without a
        // presenter, nothing is shown.
        self->m_documentInteractionController = controller;
        if (auto presenter = self->m_presenter.lock())
            controller->presentOpenInMenuFromRect({}, presenter->view(), true);
    });
}

void VideoRecorder::saveVideo()
{
    const fs::path movie = outputURL();
    auto self = shared_from_this();
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [self, movie] {
            // A cancel that came while the movie was being finished adds nothing to the library.
            if (self->m_cancelled)
                return;
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Video,
                                                                                         movie);
        },
        [self, movie](Result<void> saved) {
            // A cancel that arrives during the library save removes the movie from the Library
            // folder and tells nobody.
            if (self->m_cancelled) {
                (void)beneath::remove(movie);
                return;
            }
            if (!saved) {
                zlog::error("Error occurred while saving clip to camera roll: ", saved.error().message);
                // The movie is not the person's unless the library holds it: none is left in the Library folder.
                if (Result<void> removed = beneath::remove(movie); !removed)
                    zlog::error("The refused movie stays: ", movie.string(), ": ", removed.error().message);
                {
                    std::lock_guard lock(self->m_mutex);
                    // The output path is cleared before the delegate hears of the failure, so
                    // outputURL never names a removed movie.
                    self->m_outputURL.clear();
                }
                if (auto delegate = self->delegate())
                    delegate->didFailRecordingWithError(saved.error());
                return;
            }
            zlog::info("Successfully saved clip to camera roll");
            if (auto delegate = self->delegate())
                delegate->didStopRecording(movie);
        });
}

void VideoRecorder::sendVideoWithEmail(const fs::path& movie)
{
    // Without a mail account this returns without telling the delegate anything further.
    if (!MailComposer::canSendMail())
        return;
    auto self = shared_from_this();
    dispatch::mainQueue().async([self, movie] {
        Result<std::vector<uint8_t>> bytes = files::readFile(movie, photos::largestMovieBytes);
        if (!bytes) {
            zlog::error("movie mail: ", bytes.error().message);
            return;
        }
        auto sheet = std::make_shared<MailComposeViewController>();
        MailComposer& mail = sheet->composer();
        mail.setMailComposeDelegate(self);
        mail.setSubject(localized("Video from Zentrix"));
        mail.setMessageBody(localized("Here is a video made from some photos taken with Zentrix!"), false);
        // The file is a QuickTime movie, and receivers go by the name's extension.
        mail.addAttachmentData(std::move(*bytes), "video/quicktime", "Video.mov");
        // The sheet is held until mailComposeControllerDidFinish exchanges it out, so a second
        // finish call does nothing.
        self->m_mailSheet = sheet;
        if (auto presenter = self->m_presenter.lock())
            presenter->presentViewController(sheet, true);
    });
}

void VideoRecorder::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    if (auto sheet = std::exchange(m_mailSheet, nullptr))
        sheet->dismissViewController(true);
}

void VideoRecorder::handleFail(const Error& why)
{
    zlog::error("movie: ", why.message);
    {
        std::lock_guard lock(m_mutex);
        // The writer is cancelled and the output path cleared before the delegate is told, so no
        // half-written or stale movie is reported.
        if (m_assetWriter && m_assetWriter->status() == av::AssetWriter::Status::Writing)
            m_assetWriter->cancelWriting();
        m_outputURL.clear();
    }
    removeTemporaryFolder();
    if (auto delegate = this->delegate())
        delegate->didFailRecordingWithError(why);
    std::lock_guard lock(m_mutex);
    // The writer and adaptor are dropped only after the delegate is told. A new movie then needs
    // startRecording again.
    m_assetWriter.reset();
    m_adaptor.reset();
}

void VideoRecorder::cancelRecording()
{
    // The flag is set first, so steps already queued stop at their m_cancelled checks.
    m_cancelled = true;
    {
        std::lock_guard lock(m_mutex);
        if (m_assetWriter && m_assetWriter->status() == av::AssetWriter::Status::Writing)
            m_assetWriter->cancelWriting();
    }
    removeTemporaryFolder();
}

void VideoRecorder::removeTemporaryFolder()
{
    std::unique_ptr<WriterFolder> folder;
    {
        std::lock_guard lock(m_mutex);
        // The folder object is taken out under the lock and destroyed when this function returns,
        // after the lock is released. A second call finds nothing.
        folder = std::move(m_temporaryFolder);
    }
}

void VideoRecorder::clearEndedExports()
{
    // When the private tmp folder cannot be had, nothing is cleared.
    if (Result<fs::path> tmp = privatetemporaryfolder::privateTmp())
        WriterFolder::clearEndedWriters(*tmp, temporaryFolderPrefix);
}

Result<void> VideoRecorder::addRawImageFrame(const uint8_t* bytes, int width, int height)
{
    Result<RawFrameSource::Frame> frame = m_rawFrames.frame(bytes, width, height);
    if (!frame)
        return frame.error();
    // Raw frames bypass the filter and m_framesAdded. Their time comes from RawFrameSource's
    // clock, and the size from the current resolution and orientation.
    return addImageFrame(frame->image, frame->time, resolutionToSize(m_vidResolution, m_videoOrientation == 1));
}
