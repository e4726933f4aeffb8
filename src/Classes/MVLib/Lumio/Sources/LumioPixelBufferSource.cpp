/*
 * Feeds a movie's decoded frames into the filter graph. processMovieFrame runs on the processing
 * queue with the shared context current: it uploads a frame into the source's frame texture, then
 * hands that texture, its size and the frame time to each target at its texture index.
 * processMovieFrameOnQueue brings a frame there from any thread. The asset is read and written
 * under a mutex because loadAssetForURL sets it from the track-loading callback, and only then
 * runs the caller's continuation.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferSource.h"

#include <chrono>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

void LumioPixelBufferSource::processMovieFrameOnQueue(std::shared_ptr<av::PixelBuffer> image,
                                                      const MediaTime& frameTime)
{
    // Held weakly so a queued frame does not keep the source alive; weak_from_this yields a
    // LumioOutput pointer, hence the cast back.
    std::weak_ptr<LumioOutput> weak = weak_from_this();
    runSynchronouslyOnVideoProcessingQueue([weak, image, frameTime] {
        if (auto self = std::static_pointer_cast<LumioPixelBufferSource>(weak.lock()))
            self->processMovieFrame(*image, frameTime);
    });
}

void LumioPixelBufferSource::processMovieFrame(const av::PixelBuffer& image, const MediaTime& frameTime)
{
    const auto started = std::chrono::steady_clock::now();
    // The context goes current before any GL call, and unit 0 is made active so that the upload
    // binds the frame texture on unit 0.
    LumioOpenGLESContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE0);
    lumioUploadPixelBuffer(image, m_frameTexture);
    // The frame texture is exposed as the output texture only while the targets are told about
    // this frame.
    m_outputTexture = GLTextureView(m_frameTexture.get());
    const Size size{double(image.width()), double(image.height())};
    // Local copies of the lists, so targets added or removed by a target's callback do not shift
    // this loop's indices.
    const auto targets = m_targets;
    const auto indices = m_targetTextureIndices;
    std::weak_ptr<LumioTextureDelegate> self = weak_from_this();
    for (size_t i = 0; i < targets.size(); ++i) {
        // Size, texture and delegate are all set before newFrameReadyAtTime, so each target has
        // them when it is told the frame is ready.
        targets[i]->setInputSize(size, indices[i]);
        targets[i]->setInputSizeIsTextureSize(indices[i]);
        targets[i]->setInputTexture(m_outputTexture.name(), indices[i]);
        targets[i]->setTextureDelegate(self, indices[i]);
        targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
    }
    // The texture is the source's own: it is not handed out as an output texture between frames.
    m_outputTexture.reset();
    if (m_runBenchmark) {
        // Measured from before the upload to after the last target returned from
        // newFrameReadyAtTime.
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        zlog::info("Current frame time : ", milliseconds, " ms");
    }
}

LumioRotationMode LumioPixelBufferSource::rotationForInterfaceOrientation(int64_t orientation)
{
    switch (orientation) {
    case 2: return LumioRotate180;
    case 3: return LumioRotateRight;
    case 4: return LumioRotateLeft;
    default: return LumioNoRotation;
    }
}

void LumioPixelBufferSource::sendRotationToTargets(LumioRotationMode rotation)
{
    // Capturing by reference holds only because this call waits for the block to finish.
    runSynchronouslyOnVideoProcessingQueue([&] {
        for (size_t i = 0; i < m_targets.size(); ++i)
            m_targets[i]->setInputRotation(rotation, m_targetTextureIndices[i]);
    });
}

std::shared_ptr<av::Asset> LumioPixelBufferSource::asset() const
{
    std::lock_guard lock(m_assetMutex);
    return m_asset;
}

void LumioPixelBufferSource::setAsset(std::shared_ptr<av::Asset> asset)
{
    std::lock_guard lock(m_assetMutex);
    m_asset = std::move(asset);
}

void LumioPixelBufferSource::loadAssetForURL(std::function<void()> then)
{
    auto movie = av::Asset::create(m_url);
    std::weak_ptr<LumioOutput> weak = weak_from_this();
    // The asset is captured too, so it lives until its tracks have loaded even if the source is
    // gone by then.
    movie->loadTracksAsynchronously([weak, movie, then = std::move(then)] {
        auto self = std::static_pointer_cast<LumioPixelBufferSource>(weak.lock());
        if (!self)
            return;
        self->setAsset(movie);
        then();
    });
}
