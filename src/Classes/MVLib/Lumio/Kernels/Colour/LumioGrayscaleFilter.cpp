/*
 * Turns frames to luminance with the shared shader, except while receiving monochrome input. In
 * that case it draws nothing: it offers its input texture as its output and hands each frame
 * straight on to its targets.
 */
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioGrayscaleFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"

LumioGrayscaleFilter::LumioGrayscaleFilter() : LumioFilter(kLumioLuminanceFragmentShaderString) {}

GLuint LumioGrayscaleFilter::textureForOutput() const
{
    // While passing frames through, targets read the source texture itself, because the output
    // texture is not drawn into.
    return m_currentlyReceivingMonochromeInput ? m_filterSourceTexture.name() : m_outputTexture.name();
}

void LumioGrayscaleFilter::setInputTexture(GLuint texture, int textureIndex)
{
    LumioFilter::setInputTexture(texture, textureIndex);
    // When passing through, a new input texture is also a new output texture, so the targets must
    // be told at once.
    if (m_currentlyReceivingMonochromeInput)
        notifyTargetsAboutNewOutputTexture();
}

void LumioGrayscaleFilter::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    if (m_currentlyReceivingMonochromeInput)
        handInputOnAtTime(frameTime);
    else
        LumioFilter::newFrameReadyAtTime(frameTime, textureIndex);
}

void LumioGrayscaleFilter::handInputOnAtTime(const MediaTime& frameTime)
{
    // Performs the completion block and input release that a drawn frame would also trigger.
    runFrameProcessingCompletionBlock(frameTime);
    releaseInputTexturesIfNeeded();
    // Nothing was drawn, so the rotation is still to be applied: the targets get it with the unrotated size.
    const Size size = lumioRotatedSize(outputFrameSize(), m_inputRotation);
    // The targets and their indices are copied, so calls made to the targets cannot disturb this
    // loop.
    const std::vector<std::shared_ptr<LumioInput>> targets = m_targets;
    const std::vector<int> indices = m_targetTextureIndices;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (isTargetToIgnore(targets[i]))
            continue;
        // The rotation and size are set before each frame notice, because a target uses them when
        // it processes that frame.
        targets[i]->setInputRotation(m_inputRotation, indices[i]);
        targets[i]->setInputSize(size, indices[i]);
        targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
    }
}
