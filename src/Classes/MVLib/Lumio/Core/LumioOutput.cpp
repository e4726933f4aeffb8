/*
 * Forms the source side of a pipeline graph. Targets live in two parallel vectors, m_targets and
 * m_targetTextureIndices, where a position pairs each target with the index it reads this output
 * under. Each add or remove changes both vectors together on the processing queue. The output
 * texture is created lazily and deleted on the queue with the context current. The end of
 * processing spreads through the graph with a thread-local set of reached inputs, so each input
 * hears it once. Every read-back helper funnels into
 * newCGImageFromCurrentlyProcessedOutputWithOrientation, which returns a null image here and is
 * overridden by filters.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

#include <algorithm>
#include <unordered_set>

#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioAudioEncodingTarget.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

LumioOutput::LumioOutput() = default;

LumioOutput::~LumioOutput()
{
    // In a destructor these calls resolve to this class's versions, not to derived overrides. Each
    // target is reset so it no longer holds this texture or a delegate to it.
    LumioOutput::removeAllTargets();
    LumioOutput::deleteOutputTexture();
}

void LumioOutput::addTarget(const std::shared_ptr<LumioInput>& target)
{
    if (!target)
        return;
    // The index is the target's own next free input slot, so a two-input filter receives
    // successive sources under indices 0 and 1.
    const int textureLocation = target->nextAvailableTextureIndex();
    addTarget(target, textureLocation);
    // The texture is handed over again after the virtual two-argument call, which a subclass may
    // override. This step and the ignore step run even when the target was already present.
    if (m_outputTexture)
        runSynchronouslyOnVideoProcessingQueue([&] { setInputTextureForTarget(*target, textureLocation); });
    if (target->shouldIgnoreUpdatesToThisTarget())
        setTargetToIgnoreForUpdates(target);
}

void LumioOutput::addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation)
{
    if (!target || hasTarget(target))
        return;
    runSynchronouslyOnVideoProcessingQueue([&] {
        // Cleared to {} so the maximum output size is worked out again for the new set of targets.
        m_cachedMaximumOutputSize = {};
        setInputTextureForTarget(*target, textureLocation);
        target->setTextureDelegate(weak_from_this(), textureLocation);
        m_targets.push_back(target);
        m_targetTextureIndices.push_back(textureLocation);
        // A logical AND: one target not wanting monochrome input makes this false. Only
        // removeAllTargets sets it back to true; removeTarget does not recompute it.
        m_allTargetsWantMonochromeData = m_allTargetsWantMonochromeData && target->wantsMonochromeInput();
    });
}

void LumioOutput::removeTarget(const std::shared_ptr<LumioInput>& target)
{
    if (!target || !hasTarget(target))
        return;
    runSynchronouslyOnVideoProcessingQueue([&] {
        // Removing the ignored target also clears the weak reference, so a later target re-added
        // at that place is not skipped by mistake.
        if (isTargetToIgnore(target))
            m_targetToIgnoreForUpdates.reset();
        m_cachedMaximumOutputSize = {};
        auto found = std::find(m_targets.begin(), m_targets.end(), target);
        if (found == m_targets.end())
            return;
        // The position is found once and used to erase from both vectors, keeping each target
        // aligned with its index.
        const size_t position = size_t(found - m_targets.begin());
        const int textureIndex = m_targetTextureIndices[position];
        resetTarget(*target, textureIndex);
        m_targets.erase(found);
        m_targetTextureIndices.erase(m_targetTextureIndices.begin() + std::ptrdiff_t(position));
        // With no sender, this starts a new walk unless one is under way on this thread, in which
        // case the removed target is told only if the walk has not reached it yet.
        endProcessingOfInputs({target}, nullptr);
    });
}

void LumioOutput::removeAllTargets()
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_cachedMaximumOutputSize = {};
        for (size_t i = 0; i < m_targets.size(); ++i)
            resetTarget(*m_targets[i], m_targetTextureIndices[i]);
        m_targets.clear();
        m_targetTextureIndices.clear();
        // An empty target set wants monochrome vacuously, which is how the AND starts again.
        m_allTargetsWantMonochromeData = true;
    });
}

void LumioOutput::resetTarget(LumioInput& target, int textureIndex)
{
    // Returns every per-index input to its empty state, so the target neither reads this output's
    // texture nor calls back into it.
    target.setInputSize(Size{}, textureIndex);
    target.setInputTexture(0, textureIndex);
    target.setTextureDelegate({}, textureIndex);
    target.setInputRotation(LumioNoRotation, textureIndex);
}

namespace {

// The inputs that the end of processing under way on this thread has reached; null while none is under way.
thread_local std::unordered_set<const LumioInput*>* t_endProcessingReached = nullptr;

}

void LumioOutput::endProcessingOfInputs(const std::vector<std::shared_ptr<LumioInput>>& inputs,
                                        const LumioInput* sender)
{
    // A graph may come back to a stage (the low pass filter's blend and buffer feed each other) or meet again
    // (two branches of one source into a two-input filter): forwarding blindly would go round a loop until the stack
    // runs out and tell a stage where branches meet twice.
    std::unordered_set<const LumioInput*> reached;
    // Only the outermost call owns the set. Nested calls, made when an input's endProcessing
    // forwards to its own targets, see the pointer already set and share it. In the loop
    // blend→buffer→blend, blend is already in the set when buffer forwards to it, so the walk
    // stops.
    const bool starts = t_endProcessingReached == nullptr;
    if (starts) {
        t_endProcessingReached = &reached;
        if (sender)
            reached.insert(sender);
    }
    // Clears the pointer when the outermost call leaves, even through an exception, so the next
    // walk on this thread starts empty.
    struct EndOfWalk {
        bool starts;
        ~EndOfWalk()
        {
            if (starts)
                t_endProcessingReached = nullptr;
        }
    } endOfWalk{starts};
    for (const std::shared_ptr<LumioInput>& input : inputs) {
        // insert's second value is false for an input already reached. For source A feeding B and
        // C, both feeding D, B's forward tells D, and C's forward finds D present and skips it.
        if (input && t_endProcessingReached->insert(input.get()).second)
            input->endProcessing();
    }
}

void LumioOutput::sendEndProcessingToTargets()
{
    // The target list is copied on the queue, and the walk runs on the calling thread over the
    // copy. When this output is also an input (a filter), it counts as reached, so a loop back to
    // it stops there.
    const std::vector<std::shared_ptr<LumioInput>> targets = readOnVideoProcessingQueue([this] { return m_targets; });
    endProcessingOfInputs(targets, dynamic_cast<const LumioInput*>(this));
}

std::vector<std::shared_ptr<LumioInput>> LumioOutput::targets() const
{
    return readOnVideoProcessingQueue([&] { return m_targets; });
}

bool LumioOutput::hasTarget(const std::shared_ptr<LumioInput>& target) const
{
    return readOnVideoProcessingQueue(
        [&] { return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end(); });
}

int LumioOutput::textureIndexOfTarget(const LumioInput& target) const
{
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (m_targets[i].get() == &target)
            return m_targetTextureIndices[i];
    }
    // An absent target gives 0, which cannot be told apart from a target at index 0.
    return 0;
}

bool LumioOutput::isTargetToIgnore(const std::shared_ptr<LumioInput>& target) const
{
    std::shared_ptr<LumioInput> ignored = m_targetToIgnoreForUpdates.lock();
    // An expired weak reference gives null, so nothing counts as ignored once that target is gone.
    return ignored && ignored == target;
}

void LumioOutput::setInputTextureForTarget(LumioInput& target, int textureIndex)
{
    target.setInputTexture(textureForOutput(), textureIndex);
}

void LumioOutput::notifyTargetsAboutNewOutputTexture()
{
    for (size_t i = 0; i < m_targets.size(); ++i)
        setInputTextureForTarget(*m_targets[i], m_targetTextureIndices[i]);
}

void LumioOutput::initializeOutputTextureIfNeeded()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        // Checked on the queue, so two callers cannot both create a texture.
        if (m_outputTexture)
            return;
        LumioOpenGLESContext::useImageProcessingContext();
        // Unit 0 is made active so that binding the new texture does not disturb textures bound on
        // other units.
        glActiveTexture(GL_TEXTURE0);
        m_outputTexture = createLinearClampedTexture();
    });
}

void LumioOutput::deleteOutputTexture()
{
    if (!m_outputTexture)
        return;
    // GL runs only where the context is current: on the processing queue.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        // Resetting deletes the GL name, which needs the context current, so it happens on the
        // queue.
        m_outputTexture.reset();
    });
}

void LumioOutput::conserveMemoryForNextFrame()
{
    // Set even on the second visit, so the flag holds, and only the forwarding stops.
    m_shouldConserveMemoryForNextFrame = true;
    // A chain that feeds back into an earlier stage (the low pass filter's kept frame) comes round to this output
    // again: the second visit stops there instead of recursing until the stack runs out.
    if (m_isPassingOnConserveMemory)
        return;
    m_isPassingOnConserveMemory = true;
    for (const std::shared_ptr<LumioInput>& target : m_targets) {
        if (!isTargetToIgnore(target))
            target->conserveMemoryForNextFrame();
    }
    m_isPassingOnConserveMemory = false;
}

void LumioOutput::textureNoLongerNeededForTarget(LumioInput&)
{
    // At zero, nothing happens, so extra calls cannot wrap the unsigned count. From 2, the first
    // call leaves 1 and the second reaches 0 and frees the image, unless this output ends a group.
    if (m_outputTextureRetainCount == 0)
        return;
    if (--m_outputTextureRetainCount == 0 && !m_endsGroup)
        cleanupOutputImage();
}

// Here it only logs a warning. Subclasses that keep an image override it.
void LumioOutput::cleanupOutputImage() { zlog::warning("WARNING: Undefined image cleanup"); }

void LumioOutput::forceProcessingAtSize(Size) {}

void LumioOutput::forceProcessingAtSizeRespectingAspectRatio(Size) {}

void LumioOutput::setAudioEncodingTarget(std::shared_ptr<LumioAudioEncodingTarget> target)
{
    m_audioEncodingTarget = std::move(target);
    // Marks the new target as having an audio track. Passing null drops the current target without
    // changing it.
    if (m_audioEncodingTarget)
        m_audioEncodingTarget->setHasAudioTrack(true);
}

void LumioOutput::setFrameProcessingCompletionBlock(LumioFrameProcessingCompletionBlock block)
{
    std::lock_guard lock(m_completionBlockMutex);
    m_frameProcessingCompletionBlock = std::move(block);
}

LumioFrameProcessingCompletionBlock LumioOutput::frameProcessingCompletionBlock() const
{
    std::lock_guard lock(m_completionBlockMutex);
    return m_frameProcessingCompletionBlock;
}

void LumioOutput::runFrameProcessingCompletionBlock(const MediaTime& frameTime)
{
    // The block is copied under the lock and run after the lock is released, so the block may
    // replace itself without deadlock.
    if (LumioFrameProcessingCompletionBlock block = frameProcessingCompletionBlock())
        block(*this, frameTime);
}

void LumioOutput::setTargetToIgnoreForUpdates(std::weak_ptr<LumioInput> target)
{
    runSynchronouslyOnVideoProcessingQueue([&] { m_targetToIgnoreForUpdates = std::move(target); });
}

Image LumioOutput::newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation) { return {}; }

Image LumioOutput::newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation, Size)
{
    return newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
}

Image LumioOutput::imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation)
{
    Image image = newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
    return image ? image.withOrientation(orientation, 1.0) : image;
}

Image LumioOutput::imageFromCurrentlyProcessedOutput()
{
    return imageFromCurrentlyProcessedOutputWithOrientation(
        imageOrientationForDeviceOrientation(ui::Device::current().orientation()));
}

Image LumioOutput::newCGImageFromCurrentlyProcessedOutput()
{
    return newCGImageFromCurrentlyProcessedOutputWithOrientation(
        imageOrientationForDeviceOrientation(ui::Device::current().orientation()));
}

ImageOrientation LumioOutput::imageOrientationForDeviceOrientation(ui::DeviceOrientation orientation)
{
    // Upside down maps to Down, and the landscape sides map to Left and Right. Every other
    // orientation falls through to Up.
    switch (orientation) {
    case ui::DeviceOrientation::PortraitUpsideDown: return ImageOrientation::Down;
    case ui::DeviceOrientation::LandscapeLeft: return ImageOrientation::Left;
    case ui::DeviceOrientation::LandscapeRight: return ImageOrientation::Right;
    case ui::DeviceOrientation::Portrait:
    case ui::DeviceOrientation::Unknown:
    case ui::DeviceOrientation::FaceUp:
    case ui::DeviceOrientation::FaceDown: break;
    }
    return ImageOrientation::Up;
}

Image LumioOutput::ThumbImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation)
{
    // The base two-argument version ignores the size, so Size{} does not shrink anything.
    Image image = newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation, Size{});
    if (!image)
        return image;
    image = image.withOrientation(orientation, 1.0);
    zlog::debug("FinalImageSize = ", image.size().width, ", ", image.size().height);
    return image;
}

Image LumioOutput::newCGImageByFilteringCGImage(const Image& image, ImageOrientation orientation)
{
    auto* input = dynamic_cast<LumioInput*>(this);
    if (!input || !image)
        return {};
    // This aliasing pointer shares ownership with this object while pointing at its LumioInput
    // side. shared_from_this requires the object to be owned by a shared_ptr, which makeLumio
    // ensures.
    std::shared_ptr<LumioInput> self(shared_from_this(), input);
    auto picture = makeLumio<LumioPicture>(image);
    // Called before the picture is processed, so the frame that processImage renders is the one
    // read back on the next line.
    prepareForImageCapture();
    picture->addTarget(self);
    picture->processImage();
    Image result = newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
    // The target is detached after read-back, so the temporary picture no longer holds this filter
    // when it goes out of scope.
    picture->removeTarget(self);
    return result;
}

Image LumioOutput::newCGImageByFilteringCGImage(const Image& image)
{
    return newCGImageByFilteringCGImage(image, ImageOrientation::Up);
}

Image LumioOutput::newCGImageByFilteringImage(const Image& image)
{
    return newCGImageByFilteringCGImage(image, image.orientation());
}

Image LumioOutput::imageByFilteringImage(const Image& image)
{
    Image filtered = newCGImageByFilteringCGImage(image, image.orientation());
    // The filtered bitmap is given back the source image's orientation and scale. A null result
    // stays null.
    return filtered ? filtered.withOrientation(image.orientation(), image.scale()) : filtered;
}
