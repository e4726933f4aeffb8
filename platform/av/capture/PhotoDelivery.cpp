/*
 * Runs a photo request's stages after capture: the three capture callbacks, the worker's rendering
 * and coding of its photos into request.photos, the hand-back that reports each photo and the
 * finish, and for a live photo a delayed movie write before the finish. Every callback goes
 * through tell. A simulated request.error, or a failure that process records in request.failure,
 * is what deliver reports, so process must run on a request before deliver does.
 */
#include "platform/av/capture/PhotoDelivery.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/PhotoRequest.h"
#include "platform/av/media/asset/LivePhotoMovieWriter.h"
#include "platform/av/media/codec/PixelBufferPool.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

namespace av {

void PhotoDelivery::tell(const PhotoRequest& request, const std::function<void(PhotoCaptureDelegate&)>& call)
{
    // The delegate is held weakly; once it is released, each later callback of the request is
    // skipped while the stages themselves still run.
    if (auto delegate = request.delegate.lock())
        call(*delegate);
}

void PhotoDelivery::captured(const PhotoRequest& request)
{
    const ResolvedPhotoSettings& resolved = request.resolved;
    tell(request, [&](PhotoCaptureDelegate& d) { d.captureOutputWillBeginCapture(m_output, resolved); });
    tell(request, [&](PhotoCaptureDelegate& d) { d.captureOutputWillCapturePhoto(m_output, resolved); });
    tell(request, [&](PhotoCaptureDelegate& d) { d.captureOutputDidCapturePhoto(m_output, resolved); });
}

void PhotoDelivery::process(PhotoRequest& request)
{
    const ResolvedPhotoSettings& resolved = request.resolved;
    // The run loop time in seconds becomes a timestamp at a nanosecond timescale, so 2.5 s is
    // 2500000000 over 1000000000.
    const MediaTime timestamp = MediaTime::makeWithSeconds(request.runLoopTime, 1000000000);
    // Builds one CapturePhoto into request.photos. Metadata is added only to a photo without
    // error, sized by the RAW or processed dimensions; depth and matte go only on a processed
    // photo without error, only when asked for, and come from the same sensor frame as the
    // picture.
    auto add = [&](bool raw, std::shared_ptr<const plist::Data> data, std::optional<Error> error, int count) {
        CapturePhoto::Fields fields;
        fields.fileData = std::move(data);
        fields.isRawPhoto = raw;
        fields.timestamp = timestamp;
        fields.resolvedSettings = resolved;
        fields.photoCount = count;
        Dimensions size = raw ? resolved.rawPhotoDimensions : resolved.photoDimensions;
        if (!error)
            fields.metadata = stillMetadata(request.still, size.width, size.height);
        if (!raw && !error && request.depth) {
            Dimensions d = request.depthDimensions;
            fields.depthData = DepthData{pixelformat::DepthFloat16, d,
                                         CaptureHardware::current().renderSceneDepth(d.width, d.height, request.frame)};
        }
        if (!raw && !error && request.matte) {
            Dimensions d = resolved.portraitEffectsMatteDimensions;
            fields.portraitEffectsMatte =
                PortraitEffectsMatte{d, CaptureHardware::current().renderSceneMatte(d.width, d.height, request.frame)};
        }
        request.photos.emplace_back(std::move(fields));
    };

    // A simulated error yields one photo with no data, marked RAW when a RAW format was asked for,
    // and nothing is rendered.
    if (request.error) {
        add(request.rawFormat != 0, nullptr, request.error, 1);
        return;
    }

    // No pool, meaning no picture size was resolved, or no buffer from it, fails the whole request
    // through request.failure so the finish reports it too.
    auto picture = request.picturePool ? request.picturePool->createPixelBuffer() : nullptr;
    if (!picture) {
        request.failure = makeError("the photo has no picture size");
        add(request.rawFormat != 0, nullptr, request.failure, 1);
        return;
    }
    CaptureHardware::current().renderScene(*picture, request.frame);
    auto shared = [](Result<plist::Data>& data) {
        return data ? std::make_shared<const plist::Data>(std::move(data.value())) : nullptr;
    };
    // RAW comes first, so a RAW plus processed request numbers them 1 and 2 in photoCount; each
    // photo gets the count so far, not the total.
    int count = 0;
    if (request.rawFormat) {
        auto data = encodeRawPhoto(*picture, request.still);
        if (!data)
            request.failure = data.error();
        // At this point request.failure holds only the RAW coding's error.
        add(true, shared(data), request.failure, ++count);
    }
    if (request.codec) {
        auto data = encodeProcessedPhoto(*picture, request.still, *request.codec);
        if (!data)
            request.failure = data.error();
        // The processed photo carries only its own coding error, while request.failure keeps the
        // last failure of either coding for the finish.
        add(false, shared(data), data ? std::nullopt : std::optional(data.error()), ++count);
    }
}

void PhotoDelivery::deliver(const std::shared_ptr<PhotoRequest>& request)
{
    const ResolvedPhotoSettings& resolved = request->resolved;
    for (const CapturePhoto& photo : request->photos) {
        // The simulated error wins; otherwise a photo with file data has no error and one without
        // gets the request's recorded failure.
        const std::optional<Error> error = request->error ? request->error
            : photo.fileDataRepresentation()              ? std::nullopt
                                                          : request->failure;
        tell(*request,
             [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishProcessingPhoto(m_output, photo, error); });
    }
    // Photos are dropped once told, so a request waiting for its live movie holds no image data.
    request->photos.clear();

    // A failed request still tells the live movie callback, with invalid duration and display
    // time, before the finish, keeping the delegate's order.
    if (request->error) {
        if (request->settings.livePhotoMovieFileURL())
            tell(*request, [&](PhotoCaptureDelegate& d) {
                d.captureOutputDidFinishProcessingLivePhotoToMovieFile(
                    m_output, *request->settings.livePhotoMovieFileURL(), MediaTime::invalid(), MediaTime::invalid(),
                    resolved, request->error);
            });
        tell(*request,
             [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishCapture(m_output, resolved, request->error); });
        return;
    }
    if (request->settings.livePhotoMovieFileURL()) {
        // The platform records the movie on for as long after the photo as before it.
        std::weak_ptr<CaptureOutput> owner = m_output.shared_from_this();
        // The task keeps the request alive until the clock passes the photo by 1.5 s; if the
        // output has been released by then, neither the movie nor the finish is told.
        m_callbackQueue->at(request->runLoopTime + 1.5, [this, owner, request] {
            // The output holds this: while it lives, so does this.
            if (auto alive = owner.lock())
                finishLivePhoto(request);
        });
        return;
    }
    tell(*request,
         [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishCapture(m_output, resolved, request->failure); });
}

void PhotoDelivery::finishLivePhoto(const std::shared_ptr<PhotoRequest>& request)
{
    const ResolvedPhotoSettings& resolved = request->resolved;
    const std::filesystem::path path = *request->settings.livePhotoMovieFileURL();
    tell(*request,
         [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishRecordingLivePhotoMovie(m_output, path, resolved); });

    LivePhotoMovie movie;
    movie.path = path;
    movie.width = resolved.livePhotoMovieDimensions.width;
    movie.height = resolved.livePhotoMovieDimensions.height;
    // Frame index i is drawn at the photo's time minus the half length plus i over the frame rate:
    // with a half length of 1.5 s at 30 frames a second, index 0 is 1.5 s and 45 frames before the
    // photo and index 45 is the photo's own frame. It refers to the local movie, so it is valid
    // only during this call.
    movie.drawFrame = [&frame = request->frame, &movie](PixelBuffer& picture, int index) {
        SceneFrame moment = frame;
        moment.time = frame.time - movie.halfLength + double(index) / movie.framesPerSecond;
        moment.frameNumber = frame.frameNumber - int64_t(movie.halfLength * movie.framesPerSecond) + index;
        CaptureHardware::current().renderScene(picture, moment);
    };
    movie.orientation = request->still.orientation;
    movie.contentIdentifier = request->contentIdentifier;
    // The platform records the movie's sound when the session has a microphone input.
    if (const auto microphone = m_output.connectionWithMediaType(MediaType::Audio);
        microphone && microphone->isEnabled()) {
        movie.soundRate = microphoneSampleRate();
        // Sound sample 0 is the microphone sample at the movie's start, and the callback offsets
        // every sample it is asked for from it.
        const int64_t first = microphoneSampleAt(request->frame.time - movie.halfLength, movie.soundRate);
        movie.sound = [first, rate = movie.soundRate](int64_t sample, size_t count) {
            return CaptureHardware::current().microphoneSound(first + sample, count, rate);
        };
    }
    auto written = writeLivePhotoMovie(movie);
    std::optional<Error> error;
    MediaTime duration = MediaTime::invalid(), displayTime = MediaTime::invalid();
    if (written) {
        duration = written.value();
        // The photo sits half way into the movie, given at timescale 600.
        displayTime = MediaTime::makeWithSeconds(movie.halfLength, 600);
    } else {
        // A failed write is logged and passed, with invalid times, to both the movie callback and
        // the finish.
        error = written.error();
        zlog::warning("photo output: the live-photo movie failed: ", error->message);
    }
    tell(*request, [&](PhotoCaptureDelegate& d) {
        d.captureOutputDidFinishProcessingLivePhotoToMovieFile(m_output, path, duration, displayTime, resolved, error);
    });
    tell(*request, [&](PhotoCaptureDelegate& d) { d.captureOutputDidFinishCapture(m_output, resolved, error); });
}

}
