#include "src/Classes/MVLib/Lumio/Movie/LumioSubframeGenerator.h"

#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"

LumioSubframeGenerator::LumioSubframeGenerator()
    : m_clearInFilter(makeLumio<LumioClearFilter>()),
      m_prevFilter(makeLumio<LumioClearFilter>()),
      m_nextFilter(makeLumio<LumioClearFilter>()),
      m_clearOutFilter(makeLumio<LumioClearFilter>()),
      m_prev2Filter(makeLumio<LumioClearFilter>()),
      m_next2Filter(makeLumio<LumioClearFilter>()),
      m_dissolveBlendFilter(makeLumio<LumioDissolveBlendFilter>())
{
    for (const std::shared_ptr<LumioOutput>& stage :
         std::initializer_list<std::shared_ptr<LumioOutput>>{m_clearOutFilter, m_dissolveBlendFilter, m_clearInFilter,
                                                             m_prevFilter, m_nextFilter, m_prev2Filter, m_next2Filter})
        addFilter(stage);
    m_dissolveBlendFilter->addTarget(m_clearOutFilter);
    m_clearInFilter->addTarget(m_prevFilter);
    m_clearInFilter->addTarget(m_nextFilter);
    m_prevFilter->addTarget(m_prev2Filter);
    m_nextFilter->addTarget(m_next2Filter);
    m_prev2Filter->addTarget(m_dissolveBlendFilter);
    m_next2Filter->addTarget(m_dissolveBlendFilter);
    // The entry, the re-emitting stages and the terminal one hand on the texture they are given: the buffers keep
    // their frames until they are overwritten, so a source frame is one copy into its buffer and each in-between
    // frame one blend, not three copies and a blend; the frame that ends a step (all of one buffer) is that buffer.
    for (const auto& stage : {m_clearInFilter, m_prev2Filter, m_next2Filter, m_clearOutFilter})
        stage->setPassesFrames(true);
    m_dissolveBlendFilter->setPassesWholeInputs(true);
    setInitialFilters({m_clearInFilter});
    setTerminalFilter(m_clearOutFilter);
    m_dissolveBlendFilter->setMix(1.0);

    // The callbacks run while the generator lives: it owns the stages that call them.
    m_prev2Filter->setFrameProcessingCompletionBlock(
        [this](LumioOutput&, const MediaTime& time) { updatedPrev(time); });
    m_next2Filter->setFrameProcessingCompletionBlock(
        [this](LumioOutput&, const MediaTime& time) { updatedNext(time); });
    m_observer = NotificationCenter::defaultCenter().addObserver(
        LumioMovieWriter::readyForNewFrameNotification, nullptr,
        [this](const Notification& notification) { movieWriterReadyForNewFrame(notification); });
}

LumioSubframeGenerator::~LumioSubframeGenerator() { NotificationCenter::defaultCenter().removeObserver(m_observer); }

std::shared_ptr<LumioMovieWriter> LumioSubframeGenerator::writer() const
{
    const auto targets = m_clearOutFilter->targets();
    return targets.empty() ? nullptr : std::dynamic_pointer_cast<LumioMovieWriter>(targets.front());
}

void LumioSubframeGenerator::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    // A finer timescale keeps the interpolated times exact.
    MediaTime time = frameTime;
    time.value *= 1000;
    time.timescale *= 1000;
    if (!m_clearOutFilter->targets().empty()) {
        auto movieWriter = writer();
        if (movieWriter && !movieWriter->isRecording())
            return;
    }
    m_outputTextureRetainCount = m_initialFilters.size() + uint64_t(m_subFrameCount) - 1;
    m_subFrameIndex = 0;
    if (m_isFirstFrame) {
        m_isFirstFrame = false;
        m_startTime = m_prevFrameTime = m_nextFrameTime = time;
        m_clearInFilter->newFrameReadyAtTime(time, 0);
        return;
    }
    m_prevFrameTime = m_nextFrameTime;
    m_nextFrameTime = time;
    allowNewFrame(false);
    // The new frame overwrites the buffer with the older frame; refreshing the buffers draws nothing out.
    m_clearInFilter->setTargetToIgnoreForUpdates(m_usePrevForPrev ? m_prevFilter : m_nextFilter);
    m_prev2Filter->setTargetToIgnoreForUpdates(m_dissolveBlendFilter);
    m_next2Filter->setTargetToIgnoreForUpdates(m_dissolveBlendFilter);
    m_waitingForBufferUpdate = true;
    m_prevUpdated = m_usePrevForPrev;
    m_nextUpdated = !m_usePrevForPrev;
    m_usePrevForPrev = !m_usePrevForPrev;
    m_clearInFilter->newFrameReadyAtTime(time, 0);
}

void LumioSubframeGenerator::movieWriterReadyForNewFrame(const Notification& notification)
{
    // Only the writer this generator feeds paces it.
    auto movieWriter = writer();
    if (!movieWriter || notification.object != movieWriter.get() || m_isFirstFrame)
        return;
    checkAndGenerateSubframe();
}

void LumioSubframeGenerator::updatedPrev(const MediaTime& frameTime)
{
    if (m_processingSubframe) {
        m_processingSubframe = false;
        m_next2Filter->setTargetToIgnoreForUpdates({});
        m_next2Filter->newFrameReadyAtTime(frameTime, 0);
        return;
    }
    m_prevUpdated = true;
    if (m_waitingForBufferUpdate && m_prevUpdated && m_nextUpdated)
        checkBuffersReady();
}

void LumioSubframeGenerator::updatedNext(const MediaTime&)
{
    m_nextUpdated = true;
    if (m_waitingForBufferUpdate && m_prevUpdated && m_nextUpdated)
        checkBuffersReady();
}

void LumioSubframeGenerator::checkBuffersReady()
{
    m_waitingForBufferUpdate = false;
    // The buffer stage that reported is still to hand its new frame on. Made from inside its report, the first
    // in-between frame would re-draw that stage and lift its hold on the blend, so the stage would then pass its
    // frame on as well and the blend would draw again with the wrong share: the frame comes next on the queue.
    std::weak_ptr<LumioOutput> weak = weak_from_this();
    LumioOpenGLESContext::sharedOpenGLESQueue().async([weak] {
        if (auto self = std::static_pointer_cast<LumioSubframeGenerator>(weak.lock()))
            self->checkAndGenerateSubframe();
    });
}

void LumioSubframeGenerator::checkAndGenerateSubframe()
{
    if (m_subFrameIndex >= m_subFrameCount - 1)
        allowNewFrame(true);
    // Every frame of the step is made: a further report only lets the writer read on.
    if (m_subFrameIndex >= m_subFrameCount)
        return;
    generateSubframe();
}

void LumioSubframeGenerator::generateSubframe()
{
    ++m_subFrameIndex;
    createSubFrameWithShift(float(m_subFrameIndex) / float(m_subFrameCount));
}

void LumioSubframeGenerator::createSubFrameWithShift(float shift)
{
    // The newer frame's share is the shift, whichever buffer holds it.
    m_dissolveBlendFilter->setMix(m_usePrevForPrev ? 1 - shift : shift);
    MediaTime step = m_nextFrameTime - m_prevFrameTime;
    step.value = int64_t(float(step.value) * (float(m_subFrameIndex) / float(m_subFrameCount)));
    const MediaTime outputTime = m_prevFrameTime + step;
    // One context draws every stage in order: nothing needs to wait for the GPU between them.
    m_processingSubframe = true;
    m_prev2Filter->setTargetToIgnoreForUpdates({});
    m_prev2Filter->newFrameReadyAtTime(outputTime, 0);
}

void LumioSubframeGenerator::allowNewFrame(bool allow)
{
    if (auto movieWriter = writer())
        movieWriter->allowRequestNewFrames(allow);
}
