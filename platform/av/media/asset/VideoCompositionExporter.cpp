/*
 * Reads the asset through an AssetReader and redraws each decoded video frame into a black BGRA
 * picture, using the composition's transform for that frame's time. The pictures go through a
 * pixel buffer adaptor, and the audio buffers go to the writer as read, where both are encoded.
 * Reader and writer are fully configured before either starts. The session starts at the range's
 * start, and one loop interleaves video and audio by presentation time. Every failure after
 * creation goes through `fail`, which cancels both; success blocks until the writer's asynchronous
 * finish reports back.
 */
#include "platform/av/media/asset/VideoCompositionExporter.h"

#include "platform/av/media/asset/AssetReader.h"
#include "platform/av/media/asset/AssetReaderTrackOutput.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/av/media/asset/PassthroughRemuxer.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/graphics/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <future>

namespace av {

namespace {

// A frame drawn through `transform` into a black picture of `size`.
std::shared_ptr<PixelBuffer> compose(const PixelBuffer& frame, Size size, const AffineTransform& transform)
{
    BitmapContext context(size, true, 1);
    context.setFillColor(Color::black());
    // The black fill shows wherever the transformed frame does not cover the picture.
    context.fillRect({0, 0, size.width, size.height});
    // The transform is applied before drawing, so the frame's rectangle at the origin is mapped
    // into the picture.
    context.concatTransform(transform);
    if (!context.drawImage(Image(opaqueBitmapFromBGRA(frame)), {0, 0, double(frame.width()), double(frame.height())}))
        return nullptr;
    Result<BitmapRef> drawn = context.makeImage().bitmap();
    // Returns nullptr if either drawing or reading back fails, and the caller turns that into an
    // error.
    return drawn ? bgraPixelBufferFromBitmap(**drawn) : nullptr;
}

// The callback captures `done` by reference, so this must wait for it before returning; only after
// it has run is the writer's status final.
Result<void> finish(AssetWriter& writer)
{
    std::promise<void> done;
    writer.finishWriting([&done] { done.set_value(); });
    done.get_future().wait();
    if (writer.status() != AssetWriter::Status::Completed)
        return writer.error();
    return {};
}

}

Result<void> VideoCompositionExporter::run(const Job& job)
{
    if (!job.asset)
        return makeError("no movie to export");
    auto videoTracks = job.asset->tracksWithMediaType(MediaType::Video);
    if (videoTracks.empty())
        return makeError("the movie has no video track to compose");
    const std::shared_ptr<AssetTrack> videoTrack = videoTracks.front();
    auto audioTracks = job.asset->tracksWithMediaType(MediaType::Audio);
    const std::shared_ptr<AssetTrack> audioTrack = audioTracks.empty() ? nullptr : audioTracks.front();

    // Example: a render size of 1279.6 × 719.5 rounds to 1280 × 720. A side below 0.5 rounds to 0
    // and is rejected.
    Size renderSize = job.videoComposition ? job.videoComposition->renderSize : videoTrack->naturalSize();
    renderSize = {std::round(renderSize.width), std::round(renderSize.height)};
    if (renderSize.width < 1 || renderSize.height < 1)
        return makeError("the video composition has an empty render size");

    Result<std::shared_ptr<AssetReader>> reader = AssetReader::create(job.asset);
    if (!reader)
        return reader.error();
    (*reader)->setTimeRange(job.timeRange);
    auto videoOutput = AssetReaderTrackOutput::createVideo(videoTrack);
    (*reader)->addOutput(videoOutput);
    std::shared_ptr<AssetReaderTrackOutput> audioOutput;
    if (audioTrack) {
        audioOutput = AssetReaderTrackOutput::createAudio(audioTrack);
        (*reader)->addOutput(audioOutput);
    }

    Result<std::shared_ptr<AssetWriter>> created = AssetWriter::create(job.outputPath, job.fileType);
    if (!created)
        return created.error();
    AssetWriter& writer = **created;
    writer.setMetadata(job.metadata);
    VideoSettings video;
    video.width = int(renderSize.width);
    video.height = int(renderSize.height);
    // Example: a frame duration of 1/30 s plans for 30 frames per second.
    if (job.videoComposition && job.videoComposition->frameDuration.isNumeric()
        && job.videoComposition->frameDuration > MediaTime::zero())
        video.expectedSourceFrameRate = 1 / job.videoComposition->frameDuration.seconds();
    auto videoInput = AssetWriterInput::createVideo(video);
    // With a composition the transform is drawn into the pixels, so no track transform is set.
    // Without one, frames are drawn with the default transform and the source's preferred
    // transform goes in as track metadata.
    if (!job.videoComposition)
        videoInput->setTransform(videoTrack->preferredTransform());
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(videoInput, {PixelFormat::BGRA32, 0, 0});
    writer.addInput(videoInput);
    std::shared_ptr<AssetWriterInput> audioInput;
    if (audioTrack) {
        AudioSettings audio;
        // A track that reports no rate or no channels falls back to the AudioSettings defaults.
        audio.sampleRate = audioTrack->sampleRate() > 0 ? audioTrack->sampleRate() : audio.sampleRate;
        audio.channels = audioTrack->channelCount() > 0 ? audioTrack->channelCount() : audio.channels;
        audioInput = AssetWriterInput::createAudio(audio);
        writer.addInput(audioInput);
    }

    auto fail = [&](const Error& error) -> Result<void> {
        (*reader)->cancelReading();
        writer.cancelWriting();
        return error;
    };
    if (!(*reader)->startReading())
        return fail((*reader)->error());
    if (!writer.startWriting())
        return fail(writer.error());
    // A non-numeric start counts as zero.
    const MediaTime start = job.timeRange.start.isNumeric() ? job.timeRange.start : MediaTime::zero();
    writer.startSessionAtSourceTime(start);
    // Used only for progress. Example: with a start of 10 s, an open duration and a 70 s asset,
    // the length is 60 s, so a frame at 40 s reports 0.5.
    const double length = job.timeRange.duration.isNumeric() ? job.timeRange.duration.seconds()
                                                             : (job.asset->duration() - start).seconds();

    // Video and audio go in by time, so the writer never holds much of one while it waits for the other.
    std::shared_ptr<SampleBuffer> frame = videoOutput->copyNextSampleBuffer();
    std::shared_ptr<SampleBuffer> sound = audioOutput ? audioOutput->copyNextSampleBuffer() : nullptr;
    while (frame || sound) {
        // Cancellation is checked once per buffer.
        if (job.cancelled && job.cancelled->load())
            return fail(makeError("the export was cancelled", PassthroughRemuxer::cancelledCode));
        // Ties go to video. The audio branch runs only when `sound` is non-null, which the loop
        // condition guarantees whenever this test fails.
        if (frame && (!sound || frame->presentationTime() <= sound->presentationTime())) {
            const MediaTime time = frame->presentationTime();
            const AffineTransform transform = job.videoComposition
                ? job.videoComposition->transformForTrack(videoTrack->trackID(), time)
                : AffineTransform{};
            std::shared_ptr<PixelBuffer> composed = compose(*frame->imageBuffer(), renderSize, transform);
            if (!composed)
                return fail(makeError("a frame at " + std::to_string(time.seconds()) + " s could not be drawn"));
            if (!adaptor->appendPixelBuffer(*composed, time))
                return fail(makeError("a frame was not written: " + writer.error().message));
            // Progress follows the video times only, clamped to 0 through 1.
            if (job.progress && length > 0)
                job.progress(float(std::clamp((time - start).seconds() / length, 0.0, 1.0)));
            frame = videoOutput->copyNextSampleBuffer();
        } else {
            if (!audioInput->appendSampleBuffer(*sound))
                return fail(makeError("sound was not written: " + writer.error().message));
            sound = audioOutput->copyNextSampleBuffer();
        }
    }
    // Null buffers mean either the end of the data or a read failure, and the status tells which.
    if ((*reader)->status() == AssetReader::Status::Failed)
        return fail((*reader)->error());
    // Both inputs are marked finished before the writer is asked to finish.
    videoInput->markAsFinished();
    if (audioInput)
        audioInput->markAsFinished();
    return finish(writer);
}

}
