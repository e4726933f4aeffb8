#include "src/Classes/MVLib/Lumio/Kernels/DistortionGenerators/LumioCenteredDistortionFilter.h"

#include "src/Classes/MVLib/Lumio/Core/LumioInputAspectRatio.h"

// Stores the upright centre and sends its rotated form as the `center` uniform. Rotation changes
// re-send it, and new input sizes can reset the aspect ratio.
LumioCenteredDistortionFilter::LumioCenteredDistortionFilter(const std::string& fragmentShader,
                                                             bool followsInputAspectRatio)
    : LumioFilter(fragmentShader), m_followsInputAspectRatio(followsInputAspectRatio)
{
    // Sets a centre at once, so the `center` uniform has a value before any frame.
    setCenter({0.5, 0.5});
}

// The upright centre is kept so it can be mapped again when the input rotation changes.
void LumioCenteredDistortionFilter::setCenter(Point center)
{
    m_center = center;
    m_rotatedCenter.set(rotatedPoint(center, m_inputRotation));
}

void LumioCenteredDistortionFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    // The base call runs first so that setCenter reads the new m_inputRotation.
    LumioFilter::setInputRotation(rotation, textureIndex);
    setCenter(m_center);
}

void LumioCenteredDistortionFilter::setInputSize(Size newSize, int textureIndex)
{
    // Taken before the base call, which replaces m_inputTextureSize.
    const Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    if (!m_followsInputAspectRatio)
        return;
    // When the helper gives no ratio, the current aspect ratio stays.
    if (auto aspectRatio = lumioAspectRatioForNewInputSize(previous, m_inputTextureSize, newSize, m_inputRotation))
        setAspectRatio(*aspectRatio);
}
