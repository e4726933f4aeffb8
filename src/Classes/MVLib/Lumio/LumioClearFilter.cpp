/*
 * Copies its input through a passthrough shader, or hands the input frame on directly.
 */
#include "src/Classes/MVLib/Lumio/LumioClearFilter.h"

LumioClearFilter::LumioClearFilter() : LumioFilter(kLumioPassthroughFragmentShaderString) {}

// Direct passing requires no rotation, because a rotated input has to be redrawn.
bool LumioClearFilter::canPassFrame() { return m_passesFrames && m_inputRotation == LumioNoRotation; }

void LumioClearFilter::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    if (!canPassFrame()) {
        LumioFilter::newFrameReadyAtTime(frameTime, textureIndex);
        return;
    }
    // The retain count is set to the number of targets that will receive the output.
    m_outputTextureRetainCount = m_targets.size();
    passFrameAtTime(frameTime);
}
