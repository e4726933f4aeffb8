/*
 * Writes a live photo's movie with an asset writer: an H.264 track turned by the photo's
 * orientation and, when a sound callback is given, an AAC track. Both are appended frame by frame
 * from the caller's callbacks. The call blocks until the writer finishes, then answers the movie's
 * length or the writer's error.
 */
#include "platform/av/media/asset/LivePhotoMovieWriter.h"

#include <algorithm>
#include <cmath>

#include "platform/av/media/asset/AssetWriter.h"
#include "platform/dispatch/Dispatch.h"

namespace av {

namespace {

// The track matrix that shows a picture stored as the sensor gives it the way `orientation` turns it.
AffineTransform trackMatrix(ImageOrientation orientation, int width, int height)
{
    // Right and Left are quarter turns and Down a half turn, each with a translation of the
    // picture's height, width or both; Up and any other value give the identity.
    switch (orientation) {
    case ImageOrientation::Right: return {0, 1, -1, 0, double(height), 0};
    case ImageOrientation::Left: return {0, -1, 1, 0, 0, double(width)};
    case ImageOrientation::Down: return {-1, 0, 0, -1, double(width), double(height)};
    default: return {};
    }
}

}

Result<MediaTime> writeLivePhotoMovie(const LivePhotoMovie& movie)
{
    auto created = AssetWriter::create(movie.path, FileType::QuickTimeMovie);
    if (!created)
        return created.error();
    auto writer = created.value();
    VideoSettings settings;
    settings.codec = VideoCodec::H264;
    settings.width = movie.width;
    settings.height = movie.height;
    settings.expectedSourceFrameRate = movie.framesPerSecond;
    auto input = AssetWriterInput::createVideo(settings);
    input->setTransform(trackMatrix(movie.orientation, movie.width, movie.height));
    input->setMediaTimeScale(600);
    writer->addInput(input);
    std::shared_ptr<AssetWriterInput> sound;
    if (movie.sound) {
        sound = AssetWriterInput::createAudio(AudioSettings{AudioFormat::AAC, movie.soundRate, 1, 64000});
        writer->addInput(sound);
    }
    writer->setMetadata(
        {{metadata::keySpaceQuickTimeMetadata, "com.apple.quicktime.content.identifier", movie.contentIdentifier, ""}});
    if (!writer->startWriting())
        return writer->error();
    writer->startSessionAtSourceTime(MediaTime::zero());

    // With the defaults this is 2 × 1.5 × 30 = 90 frames, for a duration of 90/30 = 3 s.
    const int frames = int(2 * movie.halfLength * movie.framesPerSecond);
    const MediaTime duration = MediaTime::make(frames, movie.framesPerSecond);
    // The sound from the movie's first frame on, appended as far as each frame's end, so the file's tracks
    // interleave as they are written.
    const auto timescale = int32_t(std::lround(movie.soundRate));
    // At 44100 Hz that is 132300 samples. After frame i the sound reaches 132300 × (i + 1) / 90:
    // 1470 after frame 0, and exactly the total after the last.
    const auto soundSamples = int64_t(std::llround(duration.seconds() * movie.soundRate));
    int64_t soundWritten = 0;
    auto appendSoundUntil = [&](int64_t until) {
        while (sound && soundWritten < until) {
            // Chunks are at most 4096 samples; a null chunk or a refused append stops the loop
            // with false.
            const int64_t count = std::min<int64_t>(until - soundWritten, 4096);
            auto heard = movie.sound(soundWritten, size_t(count));
            if (!heard
                || !sound->appendSampleBuffer(
                    *SampleBuffer::makeAudio(heard, MediaTime::make(soundWritten, timescale))))
                return false;
            soundWritten += count;
        }
        return true;
    };
    auto picture = PixelBuffer::create(movie.width, movie.height, PixelFormat::BGRA32);
    for (int i = 0; i < frames; ++i) {
        movie.drawFrame(*picture, i);
        if (!input->appendPixelBuffer(*picture, MediaTime::make(i, movie.framesPerSecond))
            || !appendSoundUntil(soundSamples * (i + 1) / frames)) {
            writer->cancelWriting();
            // An append can be refused without the writer failing, which leaves its error message
            // empty, so this code makes a message of its own then.
            return writer->error().message.empty() ? makeError("The live-photo movie refused a frame or its sound")
                                                   : writer->error();
        }
    }
    input->markAsFinished();
    if (sound)
        sound->markAsFinished();
    writer->endSessionAtSourceTime(duration);
    // finishWriting completes through a callback; the semaphore turns it back into a blocking call
    // before the status is read.
    dispatch::Semaphore finished;
    writer->finishWriting([&finished] { finished.signal(); });
    finished.wait();
    if (writer->status() != AssetWriter::Status::Completed)
        return writer->error();
    return duration;
}

}
