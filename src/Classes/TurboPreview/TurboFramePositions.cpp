/*
 * Tracks the Turbo preview's place in a burst, and load() resets everything. A position maps to a
 * frame number through the current mode, stepTo tracks the player's movie frame by differences,
 * and followSubSession re-reads the recording sub-session from the frame shown.
 */
#include "src/Classes/TurboPreview/TurboFramePositions.h"

#include "src/Classes/TurboPreview/TurboFrameMath.h"

#include <algorithm>

void TurboFramePositions::load(int64_t framesCount, std::vector<ZTSubSessionInfo> subSessionInfos)
{
    m_subSessionInfos = std::move(subSessionInfos);
    m_currentSubSessionInfo = m_subSessionInfos.empty() ? std::nullopt : std::optional(m_subSessionInfos.front());
    m_currentFrame = 1;
    m_framesCount = std::max<int64_t>(framesCount, 0);
    m_showsAllFrames = true;
    m_lastJumpFrameIndex = 0;
    m_markedFrames.clear();
}

int64_t TurboFramePositions::framesInMode() const
{
    return m_showsAllFrames ? m_framesCount : int64_t(m_markedFrames.size());
}

int64_t TurboFramePositions::frameNumberAtPosition(int64_t position) const
{
    if (m_showsAllFrames)
        return position;
    // With marked frames {3, 8, 12}, position 2 gives 8 and position 4 gives 0.
    if (position < 1 || position > int64_t(m_markedFrames.size()))
        return 0;
    return m_markedFrames[size_t(position - 1)];
}

bool TurboFramePositions::isMarked(int64_t frameNumber) const
{
    return std::binary_search(m_markedFrames.begin(), m_markedFrames.end(), frameNumber);
}

void TurboFramePositions::toggleMark(int64_t frameNumber)
{
    // lower_bound finds where the frame is or would go, so inserting there keeps the list
    // ascending without duplicates, which isMarked's binary search needs.
    auto at = std::lower_bound(m_markedFrames.begin(), m_markedFrames.end(), frameNumber);
    if (at != m_markedFrames.end() && *at == frameNumber)
        m_markedFrames.erase(at);
    else
        m_markedFrames.insert(at, frameNumber);
}

int64_t TurboFramePositions::stepTo(int64_t frameIndex)
{
    // Standing on movie frame 10, stepTo(4) answers -6 and then stands on 4.
    const int64_t step = frameIndex - m_lastJumpFrameIndex;
    m_lastJumpFrameIndex = frameIndex;
    return step;
}

bool TurboFramePositions::followSubSession()
{
    // Frame numbers are 1-based and sub-sessions hold movie frames, hence the minus 1. A shown
    // number of 0 gives -1, which no sub-session holds, so nothing changes.
    auto info = turboframes::subSessionForFrame(m_subSessionInfos, shownFrameNumber() - 1);
    if (!info || info == m_currentSubSessionInfo)
        return false;
    m_currentSubSessionInfo = info;
    return true;
}
