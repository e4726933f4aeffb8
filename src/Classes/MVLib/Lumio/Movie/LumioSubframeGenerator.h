#pragma once
#include <cstdint>
#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioFilterGroup.h"

class LumioClearFilter;
class LumioDissolveBlendFilter;
class LumioMovieWriter;

// Smooth slow motion between the last filter and the movie writer: every source frame after the first becomes
// subFrameCount frames, cross-faded from the previous source frame to the new one, at times interpolated between
// the two (on a 1000 times finer timescale). It holds the writer back from reading new source frames while it
// owes in-between frames and makes one each time its own writer reports "MovieWriterReadyForNewFrame".
// Frames and the writer's reports come on the processing queue.
class LumioSubframeGenerator : public LumioFilterGroup {
public:
    ~LumioSubframeGenerator() override;

    int32_t subFrameCount() const { return m_subFrameCount; }
    // 1 or more, before frames arrive.
    void setSubFrameCount(int32_t count) { m_subFrameCount = count; }

    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;

protected:
    LumioSubframeGenerator();

private:
    // The writer the generator feeds: the terminal stage's first target, when it is one.
    std::shared_ptr<LumioMovieWriter> writer() const;
    void movieWriterReadyForNewFrame(const Notification& notification);
    void updatedPrev(const MediaTime& frameTime);
    void updatedNext(const MediaTime& frameTime);
    void checkBuffersReady();
    void checkAndGenerateSubframe();
    void generateSubframe();
    void createSubFrameWithShift(float shift);
    void allowNewFrame(bool allow);

    std::shared_ptr<LumioClearFilter> m_clearInFilter;
    std::shared_ptr<LumioClearFilter> m_prevFilter;   // buffer A
    std::shared_ptr<LumioClearFilter> m_nextFilter;   // buffer B
    std::shared_ptr<LumioClearFilter> m_clearOutFilter;
    std::shared_ptr<LumioClearFilter> m_prev2Filter;   // re-emits buffer A into the blend
    std::shared_ptr<LumioClearFilter> m_next2Filter;   // re-emits buffer B into the blend
    std::shared_ptr<LumioDissolveBlendFilter> m_dissolveBlendFilter;
    // Processing queue.
    bool m_isFirstFrame = true;
    int32_t m_subFrameIndex = 0;
    int32_t m_subFrameCount = 0;
    bool m_waitingForBufferUpdate = false;
    bool m_prevUpdated = false;
    bool m_nextUpdated = false;
    bool m_usePrevForPrev = true;   // buffer A holds the newer frame: the next source frame goes into B
    bool m_processingSubframe = false;
    MediaTime m_startTime = MediaTime::invalid();
    MediaTime m_prevFrameTime = MediaTime::invalid();
    MediaTime m_nextFrameTime = MediaTime::invalid();
    NotificationCenter::Token m_observer = 0;
};
