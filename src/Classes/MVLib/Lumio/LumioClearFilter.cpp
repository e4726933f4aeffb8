#include "src/Classes/MVLib/Lumio/LumioClearFilter.h"

LumioClearFilter::LumioClearFilter()
    : LumioFilter(kLumioPassthroughFragmentShaderString)
{
}

void LumioClearFilter::informTargetsAboutNewFrameAtTime(const MediaTime& frameTime)
{
    runFrameProcessingCompletionBlock(frameTime);
    if (m_finishProcess)
        glFinish();
    handFrameToTargets(frameTime);
}
