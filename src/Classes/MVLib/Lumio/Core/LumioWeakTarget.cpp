/*
 * Forwards each input call to a weakly held target. Every method locks the pointer first, so the
 * target stays alive for the length of the call. Once the target is gone, calls that return
 * nothing do nothing, and queries answer as they would for an absent, disabled target.
 */
#include "src/Classes/MVLib/Lumio/Core/LumioWeakTarget.h"

void LumioWeakTarget::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    // lock() yields null once the target has been destroyed, and the frame is then dropped.
    if (auto target = m_target.lock())
        target->newFrameReadyAtTime(frameTime, textureIndex);
}

void LumioWeakTarget::setInputTexture(GLuint texture, int textureIndex)
{
    if (auto target = m_target.lock())
        target->setInputTexture(texture, textureIndex);
}

void LumioWeakTarget::setTextureDelegate(std::weak_ptr<LumioTextureDelegate> delegate, int textureIndex)
{
    if (auto target = m_target.lock())
        target->setTextureDelegate(std::move(delegate), textureIndex);
}

int LumioWeakTarget::nextAvailableTextureIndex()
{
    auto target = m_target.lock();
    // A vanished target reports index 0.
    return target ? target->nextAvailableTextureIndex() : 0;
}

void LumioWeakTarget::setInputSize(Size size, int textureIndex)
{
    if (auto target = m_target.lock())
        target->setInputSize(size, textureIndex);
}

void LumioWeakTarget::setInputSizeIsTextureSize(int textureIndex)
{
    if (auto target = m_target.lock())
        target->setInputSizeIsTextureSize(textureIndex);
}

void LumioWeakTarget::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    if (auto target = m_target.lock())
        target->setInputRotation(rotation, textureIndex);
}

Size LumioWeakTarget::maximumOutputSize()
{
    auto target = m_target.lock();
    // An empty Size when the target is gone.
    return target ? target->maximumOutputSize() : Size{};
}

void LumioWeakTarget::endProcessing()
{
    if (auto target = m_target.lock())
        target->endProcessing();
}

bool LumioWeakTarget::shouldIgnoreUpdatesToThisTarget() const
{
    auto target = m_target.lock();
    // False once the target is gone, so the wrapper itself never reports ignoring updates.
    return target && target->shouldIgnoreUpdatesToThisTarget();
}

bool LumioWeakTarget::enabled() const
{
    auto target = m_target.lock();
    // A vanished target counts as disabled.
    return target && target->enabled();
}

void LumioWeakTarget::conserveMemoryForNextFrame()
{
    if (auto target = m_target.lock())
        target->conserveMemoryForNextFrame();
}

bool LumioWeakTarget::wantsMonochromeInput()
{
    auto target = m_target.lock();
    // No monochrome input is requested once the target is gone.
    return target && target->wantsMonochromeInput();
}

void LumioWeakTarget::setCurrentlyReceivingMonochromeInput(bool monochrome)
{
    if (auto target = m_target.lock())
        target->setCurrentlyReceivingMonochromeInput(monochrome);
}
