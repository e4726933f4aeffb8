#pragma once
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the Turbo preview stands in a burst: the 1-based position in the current mode (every frame, or only
// the marked ones), the marked frame numbers, the movie frame the player stands on and the sub-session that
// recorded the frame shown. Frame numbers are 1-based; movie frames are 0-based. Main thread.
class TurboFramePositions {
public:
    // A new burst: every frame shown, none marked, at the first position, the player on movie frame 0.
    void load(int64_t framesCount, std::vector<ZTSubSessionInfo> subSessionInfos);

    int64_t framesCount() const { return m_framesCount; }
    const std::vector<ZTSubSessionInfo>& subSessionInfos() const { return m_subSessionInfos; }
    int64_t currentFrame() const { return m_currentFrame; }
    void setCurrentFrame(int64_t position) { m_currentFrame = position; }
    bool showsAllFrames() const { return m_showsAllFrames; }
    void setShowsAllFrames(bool all) { m_showsAllFrames = all; }

    // The number of frames in the current mode.
    int64_t framesInMode() const;
    // The frame number at a 1-based position of the current mode; 0 past the marked frames.
    int64_t frameNumberAtPosition(int64_t position) const;
    // The frame number shown: the position, or the marked frame at the position in selected-only mode.
    int64_t shownFrameNumber() const { return frameNumberAtPosition(m_currentFrame); }

    // Marked frame numbers, ascending.
    const std::vector<int64_t>& markedFrames() const { return m_markedFrames; }
    bool isMarked(int64_t frameNumber) const;
    // Marks an unmarked frame and unmarks a marked one.
    void toggleMark(int64_t frameNumber);

    // The movie frame the player stands on, and the steps from there to `frameIndex`, which it then stands on.
    int64_t lastJumpFrameIndex() const { return m_lastJumpFrameIndex; }
    int64_t stepTo(int64_t frameIndex);
    // The player went back to the movie's first frame.
    void playerRewound() { m_lastJumpFrameIndex = 0; }

    const std::optional<ZTSubSessionInfo>& currentSubSessionInfo() const { return m_currentSubSessionInfo; }
    // Follows the frame shown to the sub-session that recorded it, however far the step went; answers whether
    // the sub-session changed.
    bool followSubSession();

private:
    std::vector<ZTSubSessionInfo> m_subSessionInfos;
    std::optional<ZTSubSessionInfo> m_currentSubSessionInfo;
    std::vector<int64_t> m_markedFrames;
    int64_t m_framesCount = 0;
    int64_t m_currentFrame = 1;
    int64_t m_lastJumpFrameIndex = 0;
    bool m_showsAllFrames = true;
};
