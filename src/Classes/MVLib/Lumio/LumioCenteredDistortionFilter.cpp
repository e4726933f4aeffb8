/*
 * Holds the centre, radius, scale and aspect ratio shared by centred distortion kernels, storing
 * each for its getter and pushing it into the shader. The centre is sent through the current input
 * rotation, so a rotation change resends it. A change of input size can recompute the aspect
 * ratio.
 */
#include "src/Classes/MVLib/Lumio/LumioCenteredDistortionFilter.h"

#include "src/Classes/MVLib/Lumio/GLProgram.h"
#include "src/Classes/MVLib/Lumio/LumioInputAspectRatio.h"

LumioCenteredDistortionFilter::LumioCenteredDistortionFilter(const std::string& fragmentShader,
                                                             bool followsInputAspectRatio)
    : LumioFilter(fragmentShader), m_followsInputAspectRatio(followsInputAspectRatio)
{
    m_centerUniform = m_filterProgram->uniformIndex("center");
    // Only center is required; shaders without the other uniforms are still accepted.
    m_radiusUniform = m_filterProgram->optionalUniformIndex("radius");
    m_scaleUniform = m_filterProgram->optionalUniformIndex("scale");
    m_aspectRatioUniform = m_filterProgram->optionalUniformIndex("aspectRatio");
    setCenter({0.5, 0.5});
    setAspectRatio(1.0);
}

void LumioCenteredDistortionFilter::setCenter(Point center)
{
    m_center = center;
    setPoint(rotatedPoint(center, m_inputRotation), m_centerUniform);
}

void LumioCenteredDistortionFilter::setRadius(double radius)
{
    m_radius = radius;
    setFloat(GLfloat(radius), m_radiusUniform);
}

void LumioCenteredDistortionFilter::setScale(double scale)
{
    m_scale = scale;
    setFloat(GLfloat(scale), m_scaleUniform);
}

void LumioCenteredDistortionFilter::setAspectRatio(double aspectRatio)
{
    m_aspectRatio = aspectRatio;
    setFloat(GLfloat(aspectRatio), m_aspectRatioUniform);
}

void LumioCenteredDistortionFilter::setInputRotation(LumioRotationMode rotation, int textureIndex)
{
    LumioFilter::setInputRotation(rotation, textureIndex);
    // This runs after the base has updated m_inputRotation, so the stored upright centre is mapped
    // through the new rotation.
    setCenter(m_center);
}

void LumioCenteredDistortionFilter::setInputSize(Size newSize, int textureIndex)
{
    // The previous size is captured first because the base call overwrites m_inputTextureSize.
    const Size previous = m_inputTextureSize;
    LumioFilter::setInputSize(newSize, textureIndex);
    if (!m_followsInputAspectRatio)
        return;
    // When the helper yields no value, the aspect ratio stays as it was.
    if (auto aspectRatio = lumioAspectRatioForNewInputSize(previous, m_inputTextureSize, newSize, m_inputRotation))
        setAspectRatio(*aspectRatio);
}
