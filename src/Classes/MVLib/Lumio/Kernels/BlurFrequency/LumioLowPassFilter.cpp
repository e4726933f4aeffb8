/*
 * Averages frames over time. Each incoming frame is dissolved with the group's previous output,
 * which is held in a one-frame buffer. The dissolve output feeds the buffer, and the buffer feeds
 * back into the dissolve's second input. The strength is the dissolve's mix.
 */
#include "src/Classes/MVLib/Lumio/Kernels/BlurFrequency/LumioLowPassFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioBuffer.h"
#include "src/Classes/MVLib/Lumio/Kernels/Blend/LumioDissolveBlendFilter.h"

LumioLowPassFilter::LumioLowPassFilter()
    : m_bufferFilter(makeLumio<LumioBuffer>()), m_dissolveBlendFilter(makeLumio<LumioDissolveBlendFilter>())
{
    addFilter(m_bufferFilter);
    addFilter(m_dissolveBlendFilter);
    // The dissolve output and the buffer form a loop: the buffer returns last frame's result at
    // index 1, while index 0 takes the new frame as the only initial filter.
    m_dissolveBlendFilter->addTarget(m_bufferFilter);
    m_bufferFilter->addTarget(m_dissolveBlendFilter, 1);
    m_dissolveBlendFilter->disableSecondFrameCheck();
    setInitialFilters({m_dissolveBlendFilter});
    setTerminalFilter(m_dissolveBlendFilter);
    setFilterStrength(0.5);
}

// The dissolve and the buffer are each other's targets; the loop is cut here so that both go with the group.
LumioLowPassFilter::~LumioLowPassFilter() { m_bufferFilter->removeAllTargets(); }

void LumioLowPassFilter::setFilterStrength(double strength) { m_dissolveBlendFilter->setMix(strength); }

double LumioLowPassFilter::filterStrength() const { return m_dissolveBlendFilter->mix(); }

void LumioLowPassFilter::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    if (m_hasMixedAFrame) {
        LumioFilterGroup::newFrameReadyAtTime(frameTime, textureIndex);
        return;
    }
    // The strength is read before it is zeroed so it can be restored. Mix 0 lets this first frame
    // pass without the buffer's empty picture.
    const double strength = filterStrength();
    m_dissolveBlendFilter->setMix(0);
    LumioFilterGroup::newFrameReadyAtTime(frameTime, textureIndex);
    m_dissolveBlendFilter->setMix(strength);
    // Set only after the first frame is sent, so every later frame takes the early return above.
    m_hasMixedAFrame = true;
}
