/*
 * Runs a chain of stages as one filter. Input that reaches the group (frames, textures, sizes,
 * rotations, memory hints) is sent to the initial stages. Calls about targets, completion blocks
 * and image read-back go to the terminal stage, so the group's output is that stage's output. The
 * stage lists and the terminal and ignored stages are read on the video processing queue, and
 * their setters wait for it. The group also stands between its initial stages and its source's
 * texture delegate: each frame sets a count, each release lowers it, and the source is told once
 * the count reaches zero.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

LumioFilterGroup::LumioFilterGroup() = default;

LumioFilterGroup::~LumioFilterGroup()
{
    // The terminal stage's targets are detached before the stages go.
    LumioFilterGroup::removeAllTargets();
}

LumioInput* LumioFilterGroup::inputOf(const std::shared_ptr<LumioOutput>& stage)
{
    // A stage that is only an output yields null here; callers skip it or log it.
    return dynamic_cast<LumioInput*>(stage.get());
}

std::vector<std::shared_ptr<LumioInput>> LumioFilterGroup::initialInputs() const
{
    std::vector<std::shared_ptr<LumioInput>> inputs;
    for (const std::shared_ptr<LumioOutput>& stage : m_initialFilters) {
        if (LumioInput* input = inputOf(stage))
            inputs.push_back(std::shared_ptr<LumioInput>(stage, input));
        else
            zlog::error("Lumio: a filter group's initial stage takes no input");
    }
    return inputs;
}

void LumioFilterGroup::addFilter(std::shared_ptr<LumioOutput> filter)
{
    // The lambda runs before the call returns, so moving the by-value parameter through a
    // by-reference capture is valid.
    runSynchronouslyOnVideoProcessingQueue([&] { m_filters.push_back(std::move(filter)); });
}

std::shared_ptr<LumioOutput> LumioFilterGroup::filterAtIndex(size_t index) const
{
    // at() throws std::out_of_range for an index past the end rather than reading outside the
    // vector.
    return readOnVideoProcessingQueue([&] { return m_filters.at(index); });
}

int LumioFilterGroup::filterCount() const
{
    return readOnVideoProcessingQueue([&] { return int(m_filters.size()); });
}

std::shared_ptr<LumioOutput> LumioFilterGroup::terminalFilter() const
{
    return readOnVideoProcessingQueue([&] { return m_terminalFilter; });
}

void LumioFilterGroup::setTerminalFilter(std::shared_ptr<LumioOutput> filter)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // The old terminal stage loses the ends-group flag before the new one gets it, so at most
        // one stage carries it; a null filter leaves none.
        if (m_terminalFilter)
            m_terminalFilter->setEndsGroup(false);
        m_terminalFilter = std::move(filter);
        if (m_terminalFilter)
            m_terminalFilter->setEndsGroup(true);
    });
}

std::vector<std::shared_ptr<LumioOutput>> LumioFilterGroup::initialFilters() const
{
    return readOnVideoProcessingQueue([&] { return m_initialFilters; });
}

void LumioFilterGroup::setInitialFilters(std::vector<std::shared_ptr<LumioOutput>> filters)
{
    runSynchronouslyOnVideoProcessingQueue([&] { m_initialFilters = std::move(filters); });
}

std::shared_ptr<LumioOutput> LumioFilterGroup::inputFilterToIgnoreForUpdates() const
{
    return readOnVideoProcessingQueue([&] { return m_inputFilterToIgnoreForUpdates; });
}

void LumioFilterGroup::setInputFilterToIgnoreForUpdates(std::shared_ptr<LumioOutput> filter)
{
    runSynchronouslyOnVideoProcessingQueue([&] { m_inputFilterToIgnoreForUpdates = std::move(filter); });
}

// Source side

void LumioFilterGroup::addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation)
{
    // Without a terminal stage the target is dropped silently, and it is not attached later by
    // setTerminalFilter.
    if (std::shared_ptr<LumioOutput> terminal = terminalFilter())
        terminal->addTarget(target, textureLocation);
}

void LumioFilterGroup::removeTarget(const std::shared_ptr<LumioInput>& target)
{
    if (std::shared_ptr<LumioOutput> terminal = terminalFilter())
        terminal->removeTarget(target);
}

void LumioFilterGroup::removeAllTargets()
{
    if (std::shared_ptr<LumioOutput> terminal = terminalFilter())
        terminal->removeAllTargets();
}

void LumioFilterGroup::setTargetToIgnoreForUpdates(std::weak_ptr<LumioInput> target)
{
    if (std::shared_ptr<LumioOutput> terminal = terminalFilter())
        terminal->setTargetToIgnoreForUpdates(std::move(target));
}

void LumioFilterGroup::setFrameProcessingCompletionBlock(LumioFrameProcessingCompletionBlock block)
{
    if (std::shared_ptr<LumioOutput> terminal = terminalFilter())
        terminal->setFrameProcessingCompletionBlock(std::move(block));
}

LumioFrameProcessingCompletionBlock LumioFilterGroup::frameProcessingCompletionBlock() const
{
    std::shared_ptr<LumioOutput> terminal = terminalFilter();
    // With no terminal stage there is no block to report, so null is returned.
    return terminal ? terminal->frameProcessingCompletionBlock() : nullptr;
}

void LumioFilterGroup::prepareForImageCapture()
{
    if (std::shared_ptr<LumioOutput> terminal = terminalFilter())
        terminal->prepareForImageCapture();
}

Image LumioFilterGroup::newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation)
{
    std::shared_ptr<LumioOutput> terminal = terminalFilter();
    // An empty Image stands for "no terminal stage", the same as a stage that has no frame yet.
    return terminal ? terminal->newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation) : Image();
}

Image LumioFilterGroup::newCGImageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation orientation, Size size)
{
    std::shared_ptr<LumioOutput> terminal = terminalFilter();
    return terminal ? terminal->newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation, size) : Image();
}

void LumioFilterGroup::forceProcessingAtSize(Size frameSize)
{
    runSynchronouslyOnVideoProcessingQueue([&] {
        // Every stage in m_filters is resized, not only the initial and terminal ones.
        for (const std::shared_ptr<LumioOutput>& stage : m_filters)
            stage->forceProcessingAtSize(frameSize);
    });
}

// Consumer side (on the processing queue)

void LumioFilterGroup::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    // One release is expected from each initial stage before the source hears back. The count is
    // set before any frame is handed on, so releases that arrive during the calls below count down
    // from it.
    m_outputTextureRetainCount = m_initialFilters.size();
    // Iterates over a copy, so a stage that changes m_initialFilters during its call cannot
    // invalidate the loop.
    for (const std::shared_ptr<LumioOutput>& stage : std::vector<std::shared_ptr<LumioOutput>>(m_initialFilters)) {
        if (stage == m_inputFilterToIgnoreForUpdates)
            continue;
        if (LumioInput* input = inputOf(stage))
            input->newFrameReadyAtTime(frameTime, textureIndex);
    }
}

void LumioFilterGroup::setInputTexture(GLuint texture, int textureIndex)
{
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->setInputTexture(texture, textureIndex);
}

void LumioFilterGroup::setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex)
{
    // Keeps the upstream delegate and gives the initial stages the group itself instead. Their
    // releases then pass through textureNoLongerNeededForTarget below: with two initial stages the
    // count goes 2, 1, 0, and only the last release reaches the source.
    m_firstTextureDelegate = std::move(delegate);
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->setTextureDelegate(weak_from_this(), textureIndex);
}

void LumioFilterGroup::setInputSize(Size size, int textureIndex)
{
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->setInputSize(size, textureIndex);
}

void LumioFilterGroup::setInputSizeIsTextureSize(int textureIndex)
{
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->setInputSizeIsTextureSize(textureIndex);
}

void LumioFilterGroup::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->setInputRotation(rotation, textureIndex);
}

void LumioFilterGroup::endProcessing() { endProcessingOfInputs(initialInputs(), this); }

void LumioFilterGroup::conserveMemoryForNextFrame()
{
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->conserveMemoryForNextFrame();
}

bool LumioFilterGroup::wantsMonochromeInput()
{
    // The answer is true only when every initial input wants monochrome, so an empty list of
    // initial stages gives true.
    return readOnVideoProcessingQueue([&] {
        for (const std::shared_ptr<LumioInput>& input : initialInputs()) {
            if (!input->wantsMonochromeInput())
                return false;   // the rest are not asked
        }
        return true;
    });
}

void LumioFilterGroup::setCurrentlyReceivingMonochromeInput(bool monochrome)
{
    for (const std::shared_ptr<LumioInput>& input : initialInputs())
        input->setCurrentlyReceivingMonochromeInput(monochrome);
}

void LumioFilterGroup::textureNoLongerNeededForTarget(LumioInput&)
{
    // Releases after the count has reached zero are ignored, so it never wraps below zero and the
    // source is told at most once per frame.
    if (m_outputTextureRetainCount == 0)
        return;
    if (--m_outputTextureRetainCount == 0) {
        if (std::shared_ptr<LumioTextureDelegate> source = m_firstTextureDelegate.lock())
            source->textureNoLongerNeededForTarget(*this);
    }
}
